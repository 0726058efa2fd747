# Shared by the scripts: where the builds live, how to configure them, and how to run Windows programs under Wine.
# KV_BUILD_ROOT moves the build folders (default: build/ in the checkout); KV_JOBS limits parallel compiles.

KV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
KV_BUILD_ROOT=${KV_BUILD_ROOT:-$KV_ROOT/build}
KV_WINDOWS_BUILD=$KV_BUILD_ROOT/windows
KV_NATIVE_BUILD=$KV_BUILD_ROOT/native
KV_JOBS=${KV_JOBS:-$(nproc)}
# The X screen and the Wine desktop on it: the largest window that the devices drawing into a window can show.
KV_DESKTOP_SIZE=${KV_DESKTOP_SIZE:-4096x4096}
KV_WINE=/usr/lib/wine/wine64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winedbg.exe=d}
export WINEPREFIX=${WINEPREFIX:-$KV_WINDOWS_BUILD/wineprefix}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$KV_ROOT}
# The build folder's own path stays out of the cache keys, so that a checkout elsewhere reuses what was compiled.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

kv_log() { printf '%s\n' "$*" >&2; }

kv_configure_windows() {
  if [ ! -f "$KV_WINDOWS_BUILD/build.ninja" ]; then
    cmake -S "$KV_ROOT" -B "$KV_WINDOWS_BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$KV_ROOT/cmake/mingw-w64.cmake" \
      >"$KV_BUILD_ROOT/configure-windows.log" 2>&1 || { cat "$KV_BUILD_ROOT/configure-windows.log" >&2; return 1; }
  fi
}

kv_configure_native() {
  if [ ! -f "$KV_NATIVE_BUILD/build.ninja" ]; then
    local compiler=g++
    command -v clang++ >/dev/null && compiler=clang++
    cmake -S "$KV_ROOT" -B "$KV_NATIVE_BUILD" -G Ninja -DCMAKE_CXX_COMPILER=$compiler \
      -DCMAKE_C_COMPILER=${compiler%++} >"$KV_BUILD_ROOT/configure-native.log" 2>&1 \
      || { cat "$KV_BUILD_ROOT/configure-native.log" >&2; return 1; }
  fi
}

# Builds one leg ("windows" or "native"), optionally only the given targets.
kv_build_leg() {
  local leg=$1
  shift
  mkdir -p "$KV_BUILD_ROOT"
  "kv_configure_$leg" || return 1
  local dir=$KV_WINDOWS_BUILD
  [ "$leg" = native ] && dir=$KV_NATIVE_BUILD
  cmake --build "$dir" -j "$KV_JOBS" ${1:+--target "$@"}
}

# Starts Xvfb on a free display when none is set. Sets DISPLAY and KV_XVFB_PID.
kv_start_xvfb() {
  local depth=${1:-24}
  [ -n "${DISPLAY:-}" ] && [ "$depth" = 24 ] && return 0
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 ${KV_DESKTOP_SIZE}x$depth -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  KV_XVFB_PID=$!
  local tries=0
  while [ ! -s "$fdfile" ] && [ $tries -lt 100 ]; do
    sleep 0.05
    tries=$((tries + 1))
  done
  export DISPLAY=:$(head -n1 "$fdfile")
  rm -f "$fdfile"
}

# A warm Wine server and a virtual desktop make each Windows process start in a tenth of a second.
kv_wine_warm() {
  mkdir -p "$WINEPREFIX"
  # One script at a time runs Wine in a prefix. Two would share its server, whose desktop lives on the first one's X
  # server, so that the second one's windows fail (BadWindow), and the first to finish would take the other's
  # programs down with the server. The lock is held on descriptor 9 until the script ends; the server and the
  # desktop do not keep it.
  exec 9>"$WINEPREFIX.lock"
  if ! flock -n 9; then
    kv_log "waiting for another script that runs Wine in $WINEPREFIX"
    flock 9
  fi
  /usr/bin/wineserver -p 9>&-
  # The marker holds the desktop size the prefix was set up for, so that a prefix made for another size is set again.
  if [ "$(cat "$WINEPREFIX/.kv-ready" 2>/dev/null)" != "$KV_DESKTOP_SIZE" ]; then
    "$KV_WINE" wineboot -i </dev/null >/dev/null 2>&1
    "$KV_WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d kvgs /f </dev/null >/dev/null 2>&1
    "$KV_WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v kvgs /d "$KV_DESKTOP_SIZE" /f </dev/null >/dev/null 2>&1
    echo "$KV_DESKTOP_SIZE" >"$WINEPREFIX/.kv-ready"
  fi
  "$KV_WINE" explorer /desktop=kvgs,$KV_DESKTOP_SIZE </dev/null >/dev/null 2>&1 9>&- &
  KV_EXPLORER_PID=$!
  # Programs start once the X server shows the desktop (ten seconds at most), not after a guessed pause.
  local tries=0
  until xwininfo -root -children 2>/dev/null | grep -q '"kvgs - Wine desktop"' || [ $tries -ge 200 ]; do
    sleep 0.05
    tries=$((tries + 1))
  done
}

kv_wine_stop() {
  [ -n "${KV_EXPLORER_PID:-}" ] && kill "$KV_EXPLORER_PID" 2>/dev/null
  /usr/bin/wineserver -k 2>/dev/null
  [ -n "${KV_XVFB_PID:-}" ] && kill "$KV_XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  return 0
}
