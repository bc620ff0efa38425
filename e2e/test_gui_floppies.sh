#!/usr/bin/env bash
# A whole GUI run under Xvfb driven by real clicks, with the segments spread
# over directories as floppies would be: the program asks for disk #2, the
# test supplies it and clicks OK, and so on; then the wizard is walked from
# the warning page to Install, the demo program starts, and the completion
# message ends the run. Every control is found by its text in the program's
# windows, every page by a control only it has. Screenshots of every stage
# are kept in the test's output directory.
E2E_XVFB=1
. "$ZUB_ROOT/e2e/common.sh" "$1"
. "$ZUB_ROOT/e2e/gui_walk.sh"
shots=$T/screens
rm -rf "$shots"
mkdir -p "$shots"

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
for n in "${segs[@]}"; do
  disk=$((10#$n))
  gui_wait "disk #$disk" "$BOX" "Please Insert Disk #$disk into Floppy Drive." || break
  echo "ok: while disk.$n is missing the program asks for disk #$disk"
  # Only the box: the preparing window beside it keeps turning its wheel.
  gui_shot "$shots/01_insert_disk_$n.png" "$(gui_window_crop)"
  cp "$T/floppy$n/disk.$n" "$D/"
  gui_click "disk #$disk: OK" "$BOX" OK || break
done

walk_wizard "$prog"
check "installed: demo.exe" test -n "$(zub_find_ci "$IDIR" demo.exe)"
check "workstation install (preselected by the script): no data files" test -z "$(zub_find_ci "$IDIR" Data/words.txt)"
# (A file that a full install does put in place.)
check "the distribution carries the data file words.txt" grep -qE '^ +words\.txt ' <("$ZUB_ZUB" list "$ZUB_DIST")
check "installed: uninstall.cfg" test -n "$(zub_find_ci "$IDIR" uninstall.cfg)"
check "the desktop link is on the desktop the shell names" test -f "$(zub_host "$ZUB_SHELL_DESKTOP")/Zub Demo.lnk"
check "work folder empty" work_folder_empty
ls "$shots"
finish
