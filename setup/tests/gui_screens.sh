#!/usr/bin/env bash
# Runs the real-window tests (form layer and setup program) under a private Xvfb and
# keeps their screenshots (PNG) in OUTDIR.
#
#   setup/tests/gui_screens.sh BUILD_DIR [OUTDIR] [DISPLAY_NUMBER]
set -eu
build="$(cd "$1" && pwd)"
out="${2:-$build/screens}"
num="${3:-57}"
mkdir -p "$out"
here="$(cd "$(dirname "$0")/../.." && pwd)"
arch=win32
grep -q 'x86_64' "$build/CMakeCache.txt" && arch=win64

Xvfb ":$num" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1

run="$here/scripts/wine-run --arch $arch --prefix $build/wineprefix"
export DISPLAY=":$num"
# The test saves BMP screenshots into a Windows path of the host directory.
export ZUB_SCREENSHOT_DIR="Z:${out//\//\\}"
status=0
for t in ui/ui_gui_tests setup/setup_gui_tests; do
  $run "$build/$t.exe" || status=$?
done
for f in "$out"/*.bmp; do
  [ -e "$f" ] || continue
  convert "$f" "${f%.bmp}.png" && rm -f "$f"
done
DISPLAY=":$num" import -window root "$out/desktop_after.png" 2>/dev/null || true
exit $status
