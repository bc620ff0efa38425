#!/usr/bin/env bash
# The shipped 32-bit install.exe on 64-bit Windows (a 64-bit prefix): the
# proposed destination lies in the shell's Program Files folder for 32-bit
# programs, "Program Files (x86)", not in the root's "Program Files"; the links
# are where the shell says. Needs the 32-bit build (a machine that runs
# 32-bit Wine).
if [ "$ZUB_WINARCH" != win32 ]; then
  echo "skipped: the build under test is not the 32-bit one"
  exit 0
fi
ZUB_WINARCH=win64
ZUB_PREFIX_TEMPLATE=
. "$ZUB_ROOT/e2e/common.sh" "$1"
answers Licence=accept InstallType=full Finish=return
silent_run
expect_eq "exit code" 0 "$STATUS"
check "the shell names a Program Files folder of its own for 32-bit programs" \
  test "$ZUB_PROGRAM_FILES" = 'C:\Program Files (x86)'
check "the proposed destination is in it" contains "$LOG" "install: destination \"$INSTALL_DIR\""
check "installed there" test -f "$IDIR/demo.exe"
lnk=$(zub_host "$ZUB_SHELL_DESKTOP")/Zub\ Demo.lnk
check "the desktop link is on the shell's desktop" test -f "$lnk"
expect_eq "its target" "$INSTALL_DIR\\demo.exe" \
  "$(lnkinfo "$lnk" 2>/dev/null | sed -n 's/^[[:space:]]*Local path[[:space:]]*:[[:space:]]*//p' | head -1)"
check "the program folder is in the shell's Programs folder" \
  test -f "$(zub_host "$ZUB_SHELL_PROGRAMS")/Zub Demo/Zub Demo.lnk"
finish
