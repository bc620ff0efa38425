#!/usr/bin/env bash
# install.exe (silent, under Wine) with a small RAM disk where it writes:
#  - as the work folder's disk (the Windows Temp folder on the RAM disk): the
#    expansion fails, "Error Expanding Files!!" with the cause in the log,
#    exit 2, nothing installed, the work folder emptied;
#  - as the destination drive R:, too small for the setup program's own copy:
#    the install stops with the write error and a line saying the disk is full
#    and naming the file, exit 2, no partial copy left;
#  - as the destination drive R: where only the 3 MB payload file does not fit.
. "$ZUB_ROOT/faults/lib.sh" "$1"
. "$ZUB_ROOT/faults/setup_lib.sh"
make_dist "$T/dist" || { fail "pack"; finish; }
control_run "$T/dist"
# Payload files anywhere on C: but in the distribution's copy.
strays() { find "$ZUB_PREFIX/drive_c" -path "$ZUB_PREFIX/drive_c/zubdist" -prune -o \( -iname big.bin -o -iname notes.txt -o -iname readme.txt -o -iname 'zub fault' \) -print; }

# The work folder's disk (the Windows Temp folder on the RAM disk) fills
# during the expansion: first where the segment reader's temporary copy of the
# archive does not fit, then where it does and a payload file does not (room
# for install.exe, the archive copy and the small files, not for big.bin).
roomForBig=$(( $(stat -c %s "$T/dist/install.exe") / 1024 + $(du -k -c "$T"/dist/disk.* | tail -1 | cut -f1) + 800 ))
# case: RAM disk KB | what the log gives as the cause after the box
cases=(
  '2048|^expansion failed: Not enough disk space for the temporary archive file .*\\disk\.\$A\$$'
  "$roomForBig"'|^expansion failed: Not enough disk space to expand .*\\Temp\\z\\big\.bin$'
)
for c in "${cases[@]}"; do
  IFS='|' read -r kb cause <<<"$c"
  echo "---- the work folder's disk ($kb KB) fills during the expansion"
  new_prefix "prefix-work$kb" "$T/dist"
  fault_answers
  ramdisk "$T/ramwork$kb" "$kb" || fail "RAM disk"
  rm -rf "$W/temp"
  ln -s "$T/ramwork$kb" "$W/temp"
  silent_run
  w="work disk $kb KB"
  expect_eq "$w: exit code 2" 2 "$STATUS"
  check "$w: Error Expanding Files!! shown" contains "$LOG" 'box message "Error Expanding Files!!"'
  check "$w: the log says the disk is full after the box" next_line_matches "$LOG" \
    'box message "Error Expanding Files!!" -> OK' "$cause"
  check "$w: no wizard" lacks "$LOG" "wizard shown"
  check "$w: nothing installed" test ! -e "$ZUB_PREFIX/drive_c/Zub Fault"
  check "$w: work folder empty" work_folder_empty
  expect_eq "$w: no payload file on C:" "" "$(strays)"
  expect_eq "$w: nothing else left on the RAM disk" "" "$(find "$T/ramwork$kb" -type f)"
done

echo "---- the destination drive is too small for the setup program's copy"
new_prefix prefix-small "$T/dist"
# Half the setup program's size: room for uninstall.cfg, not for install.exe.
ramdisk "$T/ramsmall" $(($(stat -c %s "$T/dist/install.exe") / 2048)) || fail "RAM disk"
map_drive R "$T/ramsmall"
fault_answers 'R:\Zub Fault'
silent_run
echo "on R: $(cd "$T/ramsmall" && find . -type f -printf '%s %P, ')"
expect_eq "small dest: exit code 2 (failed)" 2 "$STATUS"
# "Stream write error" as it stands, then the reason and the file on a line of
# their own (the log shows a line break inside a box as " | ").
check "small dest: the box says the disk is full and names install.exe on R:" contains "$LOG" \
  'box message "Stream write error | The disk is full: there is not enough space to write R:\Zub Fault\install.exe" -> OK'
check "small dest: no completion message" lacks "$LOG" "has be completed"
check "small dest: no partial install.exe on R:" test -z "$(zub_find_ci "$T/ramsmall/Zub Fault" install.exe)"
check "small dest: no payload file on R:" test -z "$(find "$T/ramsmall" -iname big.bin -o -iname notes.txt -o -iname readme.txt)"
check "small dest: work folder empty" work_folder_empty

echo "---- the destination drive fills while the files are copied"
new_prefix prefix-dest "$T/dist"
# Room for the setup program, its script and the small files, not for big.bin.
ramdisk "$T/ramdest" $(($(stat -c %s "$T/dist/install.exe") / 1024 + 1500)) || fail "RAM disk"
map_drive R "$T/ramdest"
fault_answers 'R:\Zub Fault'
silent_run
echo "on R: $(cd "$T/ramdest" && find . -type f -printf '%s %P, ')"
D=$T/ramdest/Zub\ Fault
for f in readme.txt notes.txt; do
  check "dest full: $f installed whole" cmp -s "$T/payload/$f" "$(zub_find_ci "$D" "$f")"
done
check "dest full: no part of big.bin left on R:" test -z "$(zub_find_ci "$D" big.bin)"
# The other files are installed; the one that did not fit is reported and the
# install does not claim to be complete.
check "dest full: the failed copy of big.bin is reported (exit code not 0)" test "$STATUS" != 0
check "dest full: the box names big.bin" grep -q '^box .*These files could not be installed:.*big.bin' "$LOG"
check "dest full: the box says big.bin did not fit" contains "$LOG" 'big.bin: Stream write error (the disk is full)'
check "dest full: the log names big.bin" contains "$LOG" "big.bin"
check "dest full: work folder empty" work_folder_empty
expect_eq "dest full: no payload file on C:" "" "$(strays)"
finish
