#!/usr/bin/env bash
# install.exe (silent, under Wine) while the segment it reads is shortened, or
# the next segment removed: the expansion stops with exit 2 and the box the
# user sees, nothing is installed and the work folder is empty. The Wine
# process is stopped (SIGSTOP) once it has disk.001 open, the file changed,
# and the process let go on.
. "$ZUB_ROOT/faults/lib.sh" "$1"
. "$ZUB_ROOT/faults/setup_lib.sh"
make_dist "$T/dist" zubfault.ini 'Software\Zubcraft\Zub Fault' 24000 || { fail "pack"; finish; }
# Rebuild with segments of 10 MB so the set spans three of them.
"$ZUB_ZUB" pack "$T/payload" -o "$T/dist" --setup "$ZUB_WIN_BUILD/setup/install.exe" --disk-size 10000000 --force --quiet 2>/dev/null ||
  { fail "pack"; finish; }
ls -l "$T/dist"
control_run "$T/dist"

# case: change made while disk.001 is open | box the user sees
cases=(
  "shorten disk.001|box message \"Error Expanding Files!!\""
  "remove disk.002|box message \"Please Insert Disk #2 into Floppy Drive.\""
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r change box <<<"$c"
  n=$((n + 1))
  echo "---- $change while install.exe reads disk.001"
  new_prefix "prefix-$n" "$T/dist"
  fault_answers
  seg=$ZUB_PREFIX/drive_c/zubdist/disk.001
  silent_start
  if ! stopped=$(stop_when_open "$RUN_PID" "$seg"); then
    fail "$change: caught install.exe with disk.001 open"
    silent_wait
    continue
  fi
  read -r spid pos <<<"$stopped"
  change_segment_set "$change" "$(dirname "$seg")" "$pos"
  kill -CONT "$spid"
  silent_wait
  expect_eq "$change: exit code 2 (failed)" 2 "$STATUS"
  check "$change: the user sees: ${box#box }" contains "$LOG" "$box"
  [ "$change" = "remove disk.002" ] &&
    check "$change: then the segment is named" contains "$LOG" 'Unable to locate "disk.002"'
  check "$change: no wizard" lacks "$LOG" "wizard shown"
  check "$change: nothing installed" test -z "$(zub_find_ci "$ZUB_PREFIX/drive_c" 'Zub Fault')"
  check "$change: work folder empty" work_folder_empty
done
finish
