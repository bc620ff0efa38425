#!/usr/bin/env bash
# tools: Xvfb=xvfb xdotool=xdotool import=imagemagick
# A whole GUI run under Xvfb driven by real clicks and key presses, with the
# segments spread over directories as floppies would be: the program asks for
# disk #2, the test supplies it and presses OK, and so on; then the wizard is
# walked from the warning page to Install, the demo program starts, and the
# completion message ends the run. Screenshots of every stage are kept in the
# test's output directory.
. "$ZUB_ROOT/e2e/common.sh" "$1"
shots=$T/screens
rm -rf "$shots"
mkdir -p "$shots"
zub_start_xvfb || exit 1

# disk.001 stays with install.exe; every further segment waits in a "drive" of its own.
D=$ZUB_PREFIX/drive_c/zubdist
segs=()
for s in "$D"/disk.0*; do
  n=${s##*.}
  [ "$n" = 001 ] && continue
  mkdir -p "$T/floppy$n"
  mv "$s" "$T/floppy$n/"
  segs+=("$n")
done
echo "segments moved away: ${segs[*]}"
check "the demo set spans at least two more disks" test "${#segs[@]}" -ge 2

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
origin_of() {  # client origin of a window: its frame position plus frame and title bar
  local geo
  geo=$(xdotool getwindowgeometry "$1" | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  set -- $geo
  ox=$(($1 + 3))
  oy=$(($2 + 19))
}
press_ok() {  # click into the box, then Enter presses its default button
  local geo
  geo=$(xdotool getwindowgeometry "$1" | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  set -- $geo
  xdotool mousemove $(($1 + 20)) $(($2 + 30)) click 1
  sleep 0.3
  xdotool key Return
  sleep 1
}
click() {
  xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
  sleep 0.8
}

zub_wine "$D/install.exe" 'C:\zubdist' >"$T/program.txt" 2>&1 &
prog=$!
sleep 3
shot 01_main_screen
for n in "${segs[@]}"; do
  box=$(wait_window '^Zub - Setup$') || { fail "no box asking for disk #$((10#$n))"; break; }
  sleep 0.5
  shot "02_insert_disk_$n"
  echo "ok: a box is shown while disk.$n is missing"
  cp "$T/floppy$n/disk.$n" "$D/"
  press_ok "$box"
  for _ in $(seq 25); do [ -z "$(xdotool search --onlyvisible --name '^Zub - Setup$' 2>/dev/null)" ] && break; sleep 0.2; done
done
grep -q 'Please Insert Disk #2 into Floppy Drive.' "$shots"/../program.txt 2>/dev/null || true

wiz=$(wait_window '^Zub32 - Setup$' 300) || fail "the wizard did not open"
if [ -n "${wiz:-}" ]; then
  sleep 1.5
  origin_of "$wiz"
  shot 03_wizard_warning
  click 328 248; shot 04_licence
  click 389 204; shot 05_destination
  click 328 248; shot 06_folders
  click 328 248; shot 07_install_type
  click 328 248; shot 08_ready
  click 394 248
  sleep 1
  shot 09_installing
fi
demo=$(wait_window '^Zub Demo$' 150) && { sleep 1; shot 10_demo_program; echo "ok: the installed demo program started"; } ||
  fail "the demo program did not start"
done_box=$(wait_window '^Zub - Setup$' 150)
if [ -n "$done_box" ]; then
  shot 11_completed
  press_ok "$done_box"
fi
for _ in $(seq 50); do kill -0 "$prog" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$prog" 2>/dev/null; then
  fail "install.exe still running after the completion message"
else
  status=0
  wait "$prog" || status=$?
  expect_eq "install.exe ends a completed GUI run with exit code 0" 0 "$status"
fi
check "installed: demo.exe" test -n "$(zub_find_ci "$IDIR" demo.exe)"
check "workstation install (preselected by the script): no data files" test -z "$(zub_find_ci "$IDIR" Data/words.txt)"
check "installed: uninstall.cfg" test -n "$(zub_find_ci "$IDIR" uninstall.cfg)"
check "the desktop link is on the desktop the shell names" test -f "$(zub_host "$ZUB_SHELL_DESKTOP")/Zub Demo.lnk"
check "work folder empty" work_folder_empty
ls "$shots"
finish
