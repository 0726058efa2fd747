#!/usr/bin/env bash
# Runs a Windows test program on an X server of 16 bits per pixel, with a Wine prefix and server of its own beside
# the program, so that the warm 24-bit server of the other tests is left alone.
set -u
exe=$1
source "$(dirname "$0")/../../../../scripts/lib/common.sh"
export WINEPREFIX
WINEPREFIX=$(cd "$(dirname "$exe")/.." && pwd)/wineprefix16
unset DISPLAY
trap kv_wine_stop EXIT
kv_start_xvfb 16
kv_wine_warm
"$KV_WINE" "$exe"
