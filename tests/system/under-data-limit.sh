#!/usr/bin/env bash
# kvhost render under a data limit, as a machine with little memory runs it: a picture that needs more than the
# limit is refused with the one line that names the lack of memory, and the scenes that once hung or exhausted
# memory draw a picture or are refused with one line, each within its time. Runs in the Wine prefix and on the X
# server of the other Windows tests.
set -u
kvhost=$1
data=$2
source "$(dirname "$0")/../../scripts/lib/common.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0

# render LIMIT SECONDS EXPECT ARGS...: EXPECT is "picture" (exit 0 and a PNG) or "refusal" (a non-zero exit, one
# line, no file); "memory" is a refusal that names the lack of memory, and "bounded" either a picture or that.
render() {
  local limit=$1 seconds=$2 expect=$3
  shift 3
  rm -f "$out/picture.png"
  local log=$out/log rc
  timeout "$seconds" prlimit --data="$limit" -- "$KV_WINE" "$kvhost" render "$@" -o "$out/picture.png" >"$log" 2>&1
  rc=$?
  local lines
  lines=$(grep -c '' "$log")
  local ok=1
  [ $expect = bounded ] && { [ $rc -eq 0 ] && expect=picture || expect=memory; }
  case $expect in
    picture) [ $rc -eq 0 ] && [ -s "$out/picture.png" ] || ok=0 ;;
    refusal | memory)
      [ $rc -ne 0 ] && [ $rc -ne 124 ] && [ "$lines" -eq 1 ] && [ ! -e "$out/picture.png" ] || ok=0
      [ $expect = memory ] && ! grep -q "out of memory" "$log" && ok=0 ;;
  esac
  if [ $ok -eq 0 ]; then
    echo "FAILED: render $* under $limit bytes: expected $expect, got exit $rc and:" >&2
    head -c 2000 "$log" >&2
    failures=$((failures + 1))
  else
    echo "ok: render $* under $limit bytes: $expect"
  fi
}

gigabyte=1000000000
# The bitmap of 16384 x 16384 pixels alone takes a gigabyte.
render $gigabyte 120 memory plan --device preview --size 16384x16384
# The window device draws it a desktop at a time; the picture fits, its PNG encoding does not.
render $((3 * gigabyte / 2)) 120 memory plan --size 16384x16384
render $((3 * gigabyte / 2)) 120 refusal "$data/nested-blocks-2e30.json"
render $((3 * gigabyte / 2)) 120 refusal "$data/array-of-arrays.json"
render $((3 * gigabyte / 2)) 120 picture "$data/hatch-dashes.json"
render $((3 * gigabyte / 2)) 120 picture lines --entities 1000000
# One text of 16 MB of characters, made here rather than kept among the data.
{
  printf '{"entities": [{"kind": "text", "at": [0, 0], "height": 3, "string": "'
  head -c 16777216 /dev/zero | tr '\0' 'x'
  printf '"}]}'
} >"$out/text-16mb.json"
render $((3 * gigabyte / 2)) 120 bounded "$out/text-16mb.json"
exit $((failures > 0))
