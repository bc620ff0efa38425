#!/usr/bin/env bash
# tools: xdotool=xdotool import=imagemagick
# GUI runs under Xvfb, each ended a different way, with /LOG: the usage box
# (exit 0), a failed start left with Escape and with Alt+F4 (exit 2), the
# wizard cancelled (exit 1) and a completed install (exit 0). The log of a GUI
# run holds the lines a silent run writes where they apply: every box with
# its answer, the status texts, what was written, and the exit code.
E2E_XVFB=1
. "$ZUB_ROOT/e2e/common.sh" "$1"
. "$ZUB_ROOT/testing/gui.sh"
GUI_WINE=(zub_wine)
GUI_CONTROLS=$ZUB_WIN_BUILD/testing/window_controls.exe
gui_fail() { fail "$@"; }
shots=$T/screens
rm -rf "$shots"
mkdir -p "$shots"
shot() { gui_shot "$shots/$1.png"; }
BOX='Zub - Setup'
WIZ='Zub32 - Setup'

# start_gui NAME ARGS...: install.exe with ARGS in the background, its log in
# $T/NAME.log; sets PROG and LOG.
start_gui() {
  local name=$1
  shift
  LOG=$T/$name.log
  rm -f "$LOG"
  zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" "$@" >"$T/$name.out" 2>&1 &
  PROG=$!
  zub_track "$PROG"
}
with_log() { echo "/LOG=Z:${LOG//\//\\}"; }
# ended WHAT EXPECTED_CODE: the program ends with that exit code; its log is printed.
ended() {
  if zub_until 20 eval '! kill -0 "$PROG" 2>/dev/null'; then
    local status=0
    zub_wait "$PROG" || status=$?
    expect_eq "$1: exit code" "$2" "$status"
  else
    fail "$1: install.exe still running 20 s after its last box"
  fi
  [ -f "$LOG" ] && tr -d '\r' <"$LOG" | sed 's/^/  | /'
}
logged() { contains "$LOG" "$1"; }
last_logged() { test "$(tail -n1 "$LOG" | tr -d '\r')" = "$1"; }
cancelled='Your installation was canceled!'

echo "---- the usage"
start_gui help --help
if gui_wait "the usage" "$BOX" 'Usage: install.exe*'; then
  echo "ok: --help shows the usage in a box"
  shot 01_usage
  gui_click "the usage: OK" "$BOX" OK
fi
ended "--help" 0
check "--help: the distribution is untouched" test -f "$ZUB_PREFIX/drive_c/zubdist/disk.001"

# A source folder that does not exist: an error box, then the main screen
# stays up until it is left.
for key in Escape alt+F4; do
  echo "---- failed start, left with $key"
  LOG=$T/failed_$key.log
  start_gui "failed_$key" "$(with_log)" 'C:\no such dir'
  if gui_wait_window "$key: the error box" "$BOX"; then
    shot "02_failed_start_$key"
    gui_click "$key: the error box: OK" "$BOX" OK
    gui_wait_window "$key: the main screen" 'Zub 32Bit Installer' &&
      gui_gone "$key: the error box" "$BOX" OK
    # The main screen has the focus once it is clicked; then the key.
    gui_click_at 300 300
    sleep 0.5
    xdotool key "$key"
    if gui_wait "$key: the cancel message" "$BOX" "$cancelled"; then
      shot "03_left_with_$key"
      gui_click "$key: the cancel message: OK" "$BOX" OK
    fi
  fi
  ended "$key after a failed start" 2
  check "$key: the log has the run's start" logged 'run with windows from C:\no such dir'
  check "$key: the log has the error box" logged 'box exception "'
  check "$key: the log has the cancel message" logged "box message \"$cancelled\" -> OK"
  check "$key: the log ends with the exit code" last_logged "exit 2 (failed)"
done

echo "---- the wizard cancelled"
LOG=$T/cancelled.log
start_gui cancelled "$(with_log)" "$SRC"
if gui_wait "the wizard" "$WIZ" '&Next'; then
  shot 04_wizard
  gui_click "the wizard: Cancel" "$WIZ" '&Cancel' &&
    gui_wait "the cancel message" "$BOX" "$cancelled" && shot 05_cancelled &&
    gui_click "the cancel message: OK" "$BOX" OK
fi
ended "wizard cancelled" 1
check "cancelled: the log says the wizard was shown" logged "wizard shown"
check "cancelled: the log has the cancel message" logged "box message \"$cancelled\" -> OK"
check "cancelled: the log ends with the exit code" last_logged "exit 1 (cancelled)"
check "cancelled: nothing installed" test ! -e "$IDIR"

echo "---- a completed install"
SRC=$(zub_place_dist "$ZUB_DIST")
LOG=$T/installed.log
start_gui installed "$(with_log)" "$SRC"
# clicked | a control that only the next page shows
steps=("&Next|Accept" "Accept|Browse" "&Next|Add Folder to Start Menu" "&Next|Full Install*" "&Next|&Install")
if gui_wait "the wizard" "$WIZ" '&Next'; then
  walked=1
  for s in "${steps[@]}"; do
    IFS='|' read -r button next <<<"$s"
    gui_click "$button" "$WIZ" "$button" && gui_wait "$next" "$WIZ" "$next" || { walked=0; break; }
  done
  [ "$walked" = 1 ] && gui_click "Install" "$WIZ" '&Install' &&
    gui_wait "the completion message" "$BOX" 'Your installation of*' && shot 06_completed &&
    gui_click "the completion message: OK" "$BOX" OK
fi
ended "completed install" 0
check "installed: demo.exe" test -n "$(zub_find_ci "$IDIR" demo.exe)"
check "installed: the log has the install's destination" logged "install: destination \"$INSTALL_DIR\""
check "installed: the log has status texts" logged "status: "
check "installed: the log has what was written" logged "written [UNINS] "
check "installed: the log has the completion message" logged 'box message "Your installation of'
check "installed: the log ends with the exit code" last_logged "exit 0 (installed)"
ls "$shots"
finish
