#!/usr/bin/env bash
# install.exe (silent, under Wine) where its writes are refused: a read-only
# file in the destination, a registry key that cannot be written (one whose
# name is longer than the registry takes: Wine enforces no key permissions
# for us to deny), an INI file on a drive mounted read-only, a PATH in the
# environment too long to take the entry of the script's PATH line.
. "$ZUB_ROOT/faults/lib.sh" "$1"
. "$ZUB_ROOT/faults/setup_lib.sh"

echo "---- a read-only file in the destination"
make_dist "$T/dist" || { fail "pack"; finish; }
control_run "$T/dist"
new_prefix prefix-ro "$T/dist"
fault_answers
mkdir -p "$IDIR"
printf 'old read me\r\n' >"$IDIR/readme.txt"
zub_wine attrib +r 'C:\Zub Fault\readme.txt' >/dev/null 2>&1
silent_run
expect_eq "read-only: the old file is kept whole" "old read me" "$(tr -d '\r' <"$IDIR/readme.txt")"
check "read-only: it is still read-only" test ! -w "$IDIR/readme.txt" -o "$(id -u)" = 0 -a "$(stat -c %a "$IDIR/readme.txt")" = 444
for f in big.bin notes.txt; do check "read-only: $f installed" cmp -s "$T/payload/$f" "$IDIR/$f"; done
check "read-only: the INI key is written" grep -qi '^Program=C:\\Zub Fault\\readme.txt' <(tr -d '\r' <"$(zub_find_ci "$W" zubfault.ini)")
check "read-only: work folder empty" work_folder_empty
# The file left unreplaced is reported and the install does not claim to be complete.
check "read-only: the file left unreplaced is reported (exit code not 0)" test "$STATUS" != 0
check "read-only: the box names readme.txt" grep -q '^box .*These files could not be installed:.*readme.txt' "$LOG"

echo "---- a registry key that cannot be written"
longKey=$(printf 'k%.0s' $(seq 300))  # a key name holds at most 255 characters
make_dist "$T/dist-reg" zubfault.ini "Software\\Zubcraft\\$longKey" 100 || { fail "pack"; finish; }
new_prefix prefix-reg "$T/dist-reg"
fault_answers
silent_run
expect_eq "registry: exit code 2 (failed)" 2 "$STATUS"
check "registry: the failure is shown to the user" grep -qF "box message \"Failed to create key \\Software\\Zubcraft\\$longKey\\Settings\"" "$LOG"
check "registry: the log says the install failed" contains "$LOG" "install failed:"
check "registry: no completion message" lacks "$LOG" "has be completed"
expect_eq "registry: no key written" "" "$(zub_wine reg query 'HKCU\Software\Zubcraft' 2>/dev/null | tr -d '\r' | grep -F kkk)"
check "registry: files before it installed" cmp -s "$T/payload/notes.txt" "$IDIR/notes.txt"
check "registry: the INI key before it written" grep -qi '^Program=' <(tr -d '\r' <"$(zub_find_ci "$W" zubfault.ini)")
check "registry: work folder empty" work_folder_empty

echo "---- an INI file on a read-only drive"
make_dist "$T/dist-ini" 'S:\zubfault.ini' 'Software\Zubcraft\Zub Fault' 100 || { fail "pack"; finish; }
new_prefix prefix-ini "$T/dist-ini"
fault_answers
ramdisk "$T/ramro" 256 ro || fail "read-only RAM disk"
map_drive S "$T/ramro"
silent_run
expect_eq "INI: exit code 2 (failed)" 2 "$STATUS"
check "INI: the failure is shown to the user" grep -qiE '^box .*zubfault.ini' "$LOG"
check "INI: the log says the install failed" contains "$LOG" "install failed:"
check "INI: no completion message" lacks "$LOG" "has be completed"
expect_eq "INI: nothing on the read-only drive" "" "$(ls -A "$T/ramro")"
expect_eq "INI: no registry value after it" "" "$(reg_value 'Software\Zubcraft\Zub Fault\Settings' InstallPath)"
check "INI: files before it installed" cmp -s "$T/payload/notes.txt" "$IDIR/notes.txt"
check "INI: work folder empty" work_folder_empty

echo "---- a PATH in the environment that cannot take the entry"
FAULT_AUTOEXEC='PATH %PATH%;<INSTALLDIR>' make_dist "$T/dist-path" zubfault.ini 'Software\Zubcraft\Zub Fault' 100 ||
  { fail "pack"; finish; }
new_prefix prefix-path "$T/dist-path"
fault_answers
envKey='HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager\Environment'
# Nearly as long as the environment takes (backslashes doubled in a .reg file).
full='%SystemRoot%\\system32;%SystemRoot%;C:\\'$(head -c 32740 /dev/zero | tr '\0' x)
printf 'REGEDIT4\r\n\r\n[%s]\r\n"PATH"="%s"\r\n' "$envKey" "$full" >"$ZUB_PREFIX/drive_c/path.reg"
zub_wine regedit /S 'C:\path.reg' >/dev/null 2>&1
# reg.exe shows no value this long: the registry as Wine saves it when it stops.
pathNow() {
  zub_stop_prefix
  awk '/^\[/ { here = index($0, "[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment]") == 1 }
       here && /^"PATH"=/' "$ZUB_PREFIX/system.reg"
}
before=$(pathNow)
check "PATH: the environment holds the long PATH" test "${#before}" -ge 32700
silent_run
expect_eq "PATH: exit code 2 (failed)" 2 "$STATUS"
check "PATH: the box says why" grep -qE '^box .*PATH in the environment cannot take .*: it would grow beyond 32767 characters' "$LOG"
check "PATH: no completion message" lacks "$LOG" "has be completed"
check "PATH: the environment is as it was" test "$(pathNow)" = "$before"
check "PATH: AUTOEXEC.BAT has the line" grep -q '^PATH %PATH%;C:' <(tr -d '\r' <"$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.bat)")
check "PATH: files installed" cmp -s "$T/payload/notes.txt" "$IDIR/notes.txt"
# Every section, and no [Uninstall - Environment] for the entry it did not add.
expect_eq "PATH: the uninstall information is complete" "[Program] [UNINS] [Registry] [Uninstall - Created] [Uninstall - INI] [Uninstall - INI Files] [Uninstall - Registry] [Uninstall - Registry Keys] [Uninstall - AUTOEXEC]" \
  "$(tr -d '\r' <"$IDIR/uninstall.cfg" | grep '^\[' | paste -sd ' ')"
check "PATH: work folder empty" work_folder_empty
finish
