#!/usr/bin/env bash
# tools: xdotool=xdotool import=imagemagick
# A whole GUI run under Xvfb driven by real clicks, with the segments spread
# over directories as floppies would be: the program asks for disk #2, the
# test supplies it and clicks OK, and so on; then the wizard is walked from
# the warning page to Install, the demo program starts, and the completion
# message ends the run. Every control is found by its text in the program's
# windows, every page by a control only it has. Screenshots of every stage
# are kept in the test's output directory.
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

zub_wine "$D/install.exe" 'C:\zubdist' >"$T/program.txt" 2>&1 &
prog=$!
zub_track "$prog"
BOX='Zub - Setup'
for n in "${segs[@]}"; do
  disk=$((10#$n))
  gui_wait "disk #$disk" "$BOX" "Please Insert Disk #$disk into Floppy Drive." || break
  echo "ok: while disk.$n is missing the program asks for disk #$disk"
  # Only the box: the preparing window beside it keeps turning its wheel.
  gui_shot "$shots/01_insert_disk_$n.png" "$(gui_window_crop)"
  cp "$T/floppy$n/disk.$n" "$D/"
  gui_click "disk #$disk: OK" "$BOX" OK || break
done

WIZ='Zub32 - Setup'
# clicked | a control that only the next page shows | its screenshot
steps=(
  "&Next|Accept|03_licence"
  "Accept|Browse|04_destination"
  "&Next|Add Folder to Start Menu|05_folders"
  "&Next|Full Install*|06_install_type"
  "&Next|&Install|07_ready"
)
if gui_wait "the wizard's warning page" "$WIZ" '&Next'; then
  xdotool mousemove 5 5
  shot 02_wizard_warning
  walked=1
  for s in "${steps[@]}"; do
    IFS='|' read -r button next name <<<"$s"
    gui_click "$name: $button" "$WIZ" "$button" && gui_wait "$name" "$WIZ" "$next" || { walked=0; break; }
    xdotool mousemove 5 5
    shot "$name"
    echo "ok: $button leads to the page with \"$next\""
  done
  [ "$walked" = 1 ] && gui_click "ready page: Install" "$WIZ" '&Install' &&
    import -window root "$shots/08_installing.png" 2>/dev/null
fi
if gui_wait_window "the installed demo program" 'Zub Demo'; then
  echo "ok: the installed demo program started"
  shot 09_demo_program
fi
done='Your installation of  | Zub Demo 1.0 | has be completed. |  | Please Remove any floppies from drive.'
if gui_wait "the completion message" "$BOX" "$done"; then
  echo "ok: the completion message is shown"
  shot 10_completed
  gui_click "the completion message: OK" "$BOX" OK
fi
if zub_until "$GUI_WAIT" eval '! kill -0 "$prog" 2>/dev/null'; then
  status=0
  zub_wait "$prog" || status=$?
  expect_eq "install.exe ends a completed GUI run with exit code 0" 0 "$status"
else
  fail "install.exe still running $GUI_WAIT s after the completion message"
fi
check "installed: demo.exe" test -n "$(zub_find_ci "$IDIR" demo.exe)"
check "workstation install (preselected by the script): no data files" test -z "$(zub_find_ci "$IDIR" Data/words.txt)"
# (A file that a full install does put in place.)
check "the distribution carries the data file words.txt" grep -qE '^ +words\.txt ' <("$ZUB_ZUB" list "$ZUB_DIST")
check "installed: uninstall.cfg" test -n "$(zub_find_ci "$IDIR" uninstall.cfg)"
check "the desktop link is on the desktop the shell names" test -f "$(zub_host "$ZUB_SHELL_DESKTOP")/Zub Demo.lnk"
check "work folder empty" work_folder_empty
ls "$shots"
finish
