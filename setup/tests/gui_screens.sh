#!/usr/bin/env bash
# tools: import=imagemagick convert=imagemagick
# Runs the real-window tests (form layer and setup program) under a private Xvfb and
# keeps their screenshots (PNG) in OUTDIR.
#
#   setup/tests/gui_screens.sh BUILD_DIR [OUTDIR] [DISPLAY_NUMBER]
#
# Each test program gets ZUB_GUI_TEST_LIMIT seconds (default 300); one that
# runs longer is stopped and counts as failed.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$build/screens}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
limit="${ZUB_GUI_TEST_LIMIT:-300}"
# shellcheck source=gui_session.sh
. "$here/gui_session.sh"
gui_session_start "$build" "${3:-}" || exit 1

# The tests save BMP screenshots into a Windows path of the host directory.
export ZUB_SCREENSHOT_DIR="Z:${out//\//\\}"
status=0
for t in ui/ui_gui_tests setup/setup_gui_tests; do
  echo "[$(gui_elapsed)s] $t"
  # timeout ends wine-run; what it started goes with the session's Wine server.
  # (In the background, so that an interrupt is handled at once.)
  timeout -k 5 "$limit" "${WINE_RUN[@]}" "$build/$t.exe" 9>&- &
  zub_track $!
  zub_wait $!
  rc=$?
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    echo "gui_screens: $t did not end within $limit s" >&2
    gui_kill_wine
  fi
  [ "$rc" = 0 ] || status=1
done
for f in "$out"/*.bmp; do
  [ -e "$f" ] || continue
  convert "$f" "${f%.bmp}.png" && rm -f "$f"
done
import -window root "$out/desktop_after.png" 2>/dev/null
echo "[$(gui_elapsed)s] gui tests done"
exit $status
