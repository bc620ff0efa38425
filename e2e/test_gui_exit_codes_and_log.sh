#!/usr/bin/env bash
# tools: Xvfb=xvfb xdotool=xdotool import=imagemagick
# GUI runs under Xvfb, each ended a different way, with /LOG: the usage box
# (exit 0), a failed start left with Escape and with Alt+F4 (exit 2), the
# wizard cancelled (exit 1) and a completed install (exit 0). The log of a GUI
# run holds the lines a silent run writes where they apply: every box with
# its answer, the status texts, what was written, and the exit code.
. "$ZUB_ROOT/e2e/common.sh" "$1"
shots=$T/screens
rm -rf "$shots"
mkdir -p "$shots"
zub_start_xvfb || exit 1

shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }
wait_window() {  # wait_window NAME_REGEX [tries]: prints the window id
  local w
  for _ in $(seq "${2:-150}"); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}
position_of() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p'; }
# press_ok NAME_REGEX: click into the box, then Enter presses its default
# button. The box is looked up again: a window found a moment ago may have
# been replaced.
press_ok() {
  local w pos
  for _ in $(seq 10); do
    w=$(wait_window "$1" 25) && pos=$(position_of "$w") && [ -n "$pos" ] && break
    sleep 0.3
  done
  [ -n "${pos:-}" ] || { fail "no box $1 to press OK in"; return 1; }
  set -- $pos
  xdotool mousemove $(($1 + 20)) $(($2 + 30)) click 1
  sleep 0.3
  xdotool key Return
  # Gone before anything looks for the next box of that name.
  for _ in $(seq 25); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && break
    sleep 0.2
  done
}
click() {  # client coordinates of the window whose origin is ox, oy
  xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
  sleep 0.8
}
# start_gui NAME ARGS...: install.exe with /LOG=$T/NAME.log and ARGS in the background; sets PROG and LOG.
start_gui() {
  local name=$1
  shift
  LOG=$T/$name.log
  rm -f "$LOG"
  zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" "/LOG=Z:${LOG//\//\\}" "$@" >"$T/$name.out" 2>&1 &
  PROG=$!
}
# ended WHAT EXPECTED_CODE: the program ends, with that exit code; prints its log.
ended() {
  for _ in $(seq 50); do kill -0 "$PROG" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$PROG" 2>/dev/null; then
    fail "$1: install.exe still running"
    kill "$PROG" 2>/dev/null
    return
  fi
  local status=0
  wait "$PROG" || status=$?
  expect_eq "$1: exit code" "$2" "$status"
  [ -f "$LOG" ] && tr -d '\r' <"$LOG" | sed 's/^/  | /'
}
# Waits for the wizard and sets the origin of its client area for click.
open_wizard() {
  local wiz
  wiz=$(wait_window '^Zub32 - Setup$' 300) || { fail "the wizard did not open"; return 1; }
  sleep 1.5
  set -- $(position_of "$wiz") 0 0
  ox=$(($1 + 3)) oy=$(($2 + 19))
}
# answer_box SHOT TRIES: the box that ends the run is shot and answered.
answer_box() {
  wait_window '^Zub - Setup$' "$2" >/dev/null || return 1
  shot "$1"
  press_ok '^Zub - Setup$'
}
logged() { contains "$LOG" "$1"; }  # logged LINE_PART

echo "---- the usage"
zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" --help >"$T/help.out" 2>&1 &
PROG=$!
LOG=
if box=$(wait_window '^Zub - Setup$'); then
  sleep 0.5
  shot 01_usage
  echo "ok: --help shows a box"
  press_ok '^Zub - Setup$'
else
  fail "--help shows no box"
fi
ended "--help" 0
check "--help: the distribution is untouched" test -f "$ZUB_PREFIX/drive_c/zubdist/disk.001"

# A source folder that does not exist: an error box, then the main screen
# stays up until it is left.
for key in Escape alt+F4; do
  echo "---- failed start, left with $key"
  start_gui "failed_$key" 'C:\no such dir'
  if box=$(wait_window '^Zub - Setup$'); then
    sleep 0.5
    shot "02_failed_start_$key"
    press_ok '^Zub - Setup$'
    main=$(wait_window '^Zub 32Bit Installer$') || fail "$key: no main screen"
    # Make sure the main screen has the focus, then press the key.
    xdotool mousemove 300 300 click 1
    sleep 0.5
    xdotool key "$key"
    answer_box "03_left_with_$key" 50 || fail "$key: the main screen was not left"
  else
    fail "$key: no error box for the missing source folder"
  fi
  ended "$key after a failed start" 2
  check "$key: the log has the run's start" logged "run with windows from C:\\no such dir"
  check "$key: the log has the error box" logged "box exception \""
  check "$key: the log has the cancel message" logged 'box message "Your installation was canceled!" -> OK'
  check "$key: the log ends with the exit code" test "$(tail -n1 "$LOG" | tr -d '\r')" = "exit 2 (failed)"
done

echo "---- the wizard cancelled"
start_gui cancelled "$SRC"
if open_wizard; then
  shot 04_wizard
  click 44 248  # Cancel
  answer_box 05_cancelled 50 || fail "no message after Cancel"
fi
ended "wizard cancelled" 1
check "cancelled: the log says the wizard was shown" logged "wizard shown"
check "cancelled: the log has the cancel message" logged 'box message "Your installation was canceled!" -> OK'
check "cancelled: nothing installed" test ! -e "$IDIR"

echo "---- a completed install"
SRC=$(zub_place_dist "$ZUB_DIST")
start_gui installed "$SRC"
if open_wizard; then
  click 328 248  # Next: the licence
  click 389 204  # I accept
  click 328 248  # the folders
  click 328 248  # the install type
  click 328 248  # ready
  click 394 248  # Install
  answer_box 06_completed 150 || fail "no completion message"
fi
ended "completed install" 0
check "installed: demo.exe" test -n "$(zub_find_ci "$IDIR" demo.exe)"
check "installed: the log has the install's destination" logged "install: destination \"$INSTALL_DIR\""
check "installed: the log has status texts" logged "status: "
check "installed: the log has what was written" logged "written [UNINS] "
check "installed: the log has the completion message" logged 'box message "Your installation of'
check "installed: the log ends with the exit code" test "$(tail -n1 "$LOG" | tr -d '\r')" = "exit 0 (installed)"
ls "$shots"
finish
