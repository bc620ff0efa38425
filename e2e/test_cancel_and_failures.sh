#!/usr/bin/env bash
# The runs that do not install: the licence declined (exit 1), a missing
# segment (exit 2, no waiting for a disk), a damaged segment (exit 2, the
# expansion error, no wizard). Each in a fresh prefix; nothing installed and
# the work folder empty every time.
. "$ZUB_ROOT/e2e/common.sh" "$1"
nothing_installed() { [ ! -e "$IDIR" ] && [ -z "$(find "$ZUB_PREFIX/drive_c" -iname 'Zub Demo*.lnk')" ]; }

echo "---- licence not accepted (the answers file says nothing about it)"
answers InstallType=full
silent_run
expect_eq "decline: exit code" 1 "$STATUS"
check "decline: the log says the licence was declined" contains "$LOG" "licence declined"
check "decline: declined in the wizard" contains "$LOG" "wizard shown"
expect_eq "decline: the one box shown is the cancellation" 'box message "Your installation was canceled!" -> OK' \
  "$(grep '^box' "$LOG")"
check "decline: nothing installed" nothing_installed
check "decline: work folder empty" work_folder_empty

echo "---- an unknown option, a request for the usage, and a source directory that does not exist"
STATUS=0
msg=$(zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" /SILENT /QUIET "$SRC" 2>&1) || STATUS=$?
echo "$msg"
expect_eq "unknown option: exit code" 2 "$STATUS"
check "unknown option: the message names it" grep -qF "Unknown option /QUIET" <<<"$msg"
# The declined run emptied the source folder; a fresh copy shows that the usage touches nothing.
SRC=$(zub_place_dist "$ZUB_DIST")
for help in '/?' --help; do
  STATUS=0
  msg=$(zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" /SILENT "$help" "$SRC" 2>&1) || STATUS=$?
  expect_eq "$help: exit code" 0 "$STATUS"
  check "$help: the usage on the console" grep -qF "Usage: install.exe [/SILENT] [/ANSWERS=file] [/LOG=file] [SourceDir]" <<<"$msg"
  check "$help: nothing expanded, the source folder kept" test -f "$ZUB_PREFIX/drive_c/zubdist/disk.001"
done
answers Licence=accept
silent_run 'C:\no such dir'
expect_eq "missing source directory: exit code" 2 "$STATUS"
check "missing source directory: nothing installed" nothing_installed

echo "---- a missing segment"
new_prefix prefix-missing
rm -f "$ZUB_PREFIX/drive_c/zubdist/disk.002"
answers Licence=accept
silent_run
expect_eq "missing segment: exit code" 2 "$STATUS"
check "missing segment: asked for disk 2" contains "$LOG" "Please Insert Disk #2 into Floppy Drive."
check "missing segment: no wizard" lacks "$LOG" "wizard shown"
check "missing segment: nothing installed" nothing_installed
check "missing segment: work folder empty" work_folder_empty

echo "---- a damaged segment"
new_prefix prefix-damaged
seg=$ZUB_PREFIX/drive_c/zubdist/disk.002
size=$(stat -c %s "$seg")
# Overwrite a stretch in the middle of the segment's archive data.
head -c 4000 /dev/urandom | dd of="$seg" bs=1 seek=$((size / 2)) conv=notrunc status=none
answers Licence=accept
silent_run
expect_eq "damaged segment: exit code" 2 "$STATUS"
check "damaged segment: Error Expanding Files!! in the log" contains "$LOG" "Error Expanding Files!!"
check "damaged segment: no wizard" lacks "$LOG" "wizard shown"
check "damaged segment: nothing installed" nothing_installed
check "damaged segment: work folder empty" work_folder_empty
finish
