#!/usr/bin/env bash
# install.exe (silent, under Wine) started on a distribution whose install.cfg
# is missing, or cannot be read (a directory stands in its place: the tests
# run as root, whom file permissions do not stop). The run stops before the
# wizard with exit 2; nothing is installed, no key or INI file written, and
# the work folder is empty.
. "$ZUB_ROOT/faults/lib.sh" "$1"
. "$ZUB_ROOT/faults/setup_lib.sh"
make_dist "$T/dist" zubfault.ini 'Software\Zubcraft\Zub Fault' 100 || { fail "pack"; finish; }
control_run "$T/dist"

for c in missing unreadable; do
  echo "---- install.cfg $c"
  new_prefix "prefix-$c" "$T/dist"
  fault_answers
  cfg=$ZUB_PREFIX/drive_c/zubdist/install.cfg
  rm -f "$cfg"
  [ "$c" = unreadable ] && mkdir "$cfg"
  silent_run
  expect_eq "$c: exit code 2 (failed)" 2 "$STATUS"
  check "$c: an error box is shown" grep -q '^box message "Error Expanding Files!!"' "$LOG"
  check "$c: no wizard" lacks "$LOG" "wizard shown"
  check "$c: no completion message" lacks "$LOG" "has be completed"
  check "$c: nothing installed" test -z "$(zub_find_ci "$ZUB_PREFIX/drive_c" 'Zub Fault')"
  check "$c: no INI file" test -z "$(zub_find_ci "$W" zubfault.ini)"
  expect_eq "$c: no registry value" "" "$(reg_value 'Software\Zubcraft\Zub Fault\Settings' InstallPath)"
  check "$c: work folder empty" work_folder_empty
  # The box keeps its one text; the log gives the cause on the line after it.
  check "$c: the log names install.cfg after the box" next_line_matches "$LOG" \
    'box message "Error Expanding Files!!" -> OK' '^expansion failed: Cannot open file .*\\install\.cfg$'
done
finish
