#!/usr/bin/env bash
# The demo installed silently: files with their contents and dates, the shell
# links, the INI key, the registry values, AUTOEXEC.BAT and its backup, the
# uninstall information and entry, and an empty work folder afterwards.
. "$ZUB_ROOT/e2e/common.sh" "$1"
answers Licence=accept InstallType=full FolderStartMenu=1 Finish=return
started=$(date +%s)
silent_run
expect_eq "exit code" 0 "$STATUS"

# Every payload file, byte for byte, with the date the archive gives it.
payload=$T/payload
rm -rf "$payload"
"$ZUB_ZUB" extract "$ZUB_DIST" -d "$payload" --flat --quiet >/dev/null 2>&1 || fail "zub extract"
for f in demo.exe readme.txt license.txt Data/settings.dat Data/sample.txt Data/words.txt; do
  src=$(find "$payload" -iname "$(basename "$f")" -print -quit)
  dst=$(zub_find_ci "$IDIR" "$f")
  if [ -z "$dst" ]; then fail "$f installed"; continue; fi
  check "$f has the payload's bytes" cmp -s "$src" "$dst"
  # Copies are dated when they are made.
  check "$f is dated by the install" test "$(date -r "$dst" +%s)" -ge "$((started - 2))"
done
check "install.exe copied" cmp -s "$ZUB_DIST/install.exe" "$(zub_find_ci "$IDIR" install.exe)"
check "install.cfg copied" cmp -s "$ZUB_DIST/install.cfg" "$(zub_find_ci "$IDIR" install.cfg)"

# Shell links, read back with lnkinfo.
lnk_field() { lnkinfo "$1" 2>/dev/null | grep -E "^[[:space:]]*$2[[:space:]]*:" | head -1 | sed 's/^[^:]*:[[:space:]]*//'; }
W=$ZUB_PREFIX/drive_c/windows
# FolderStartMenu=1 alone: the program folder goes into the Start Menu itself.
for l in "Desktop/Zub Demo.lnk" "Start Menu/Zub Demo.lnk" "Start Menu/Zub Demo/Zub Demo.lnk"; do
  lnk=$(zub_find_ci "$W" "$l")
  if [ -z "$lnk" ]; then fail "link $l exists"; continue; fi
  echo "ok: link $l exists"
  expect_eq "$l target" "$INSTALL_DIR\\demo.exe" "$(lnk_field "$lnk" 'Local path')"
  expect_eq "$l working directory" "$INSTALL_DIR\\" "$(lnk_field "$lnk" 'Working directory')"
  expect_eq "$l icon" "$INSTALL_DIR\\demo.exe" "$(lnk_field "$lnk" 'Icon location')"
done
lnk=$(zub_find_ci "$W" "Start Menu/Zub Demo/Zub Demo Read Me.lnk")
[ -n "$lnk" ] && expect_eq "read-me link target" "$INSTALL_DIR\\readme.txt" "$(lnk_field "$lnk" 'Local path')" ||
  fail "read-me link in the program folder"
check "no desktop link for the read-me (not offered there)" test -z "$(zub_find_ci "$W" 'Desktop/Zub Demo Read Me.lnk')"
check "nothing under Start Menu\\Programs" test -z "$(find "$W/Start Menu/Programs" -iname '*.lnk')"

# INI key and registry values.
ini=$(zub_find_ci "$W" zubdemo.ini)
check "INI key written" grep -qxF "Program=$INSTALL_DIR\\demo.exe" <(tr -d '\r' <"$ini")
reg=$(zub_wine reg query 'HKCU\Software\Zubcraft\Zub Demo\Settings' 2>/dev/null)
check "registry InstallPath" grep -qF "InstallPath    REG_SZ    $INSTALL_DIR\\" <<<"$reg"
check "registry Version" grep -qF "Version    REG_SZ    1.0" <<<"$reg"
un=$(zub_wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$TITLE" 2>/dev/null)
check "uninstall entry names uninstaller.exe" grep -qi "uninstaller.exe" <<<"$un"
echo "$reg"; echo "$un"

# AUTOEXEC.BAT: the block appended, the old file kept as autoexec.zub.
bat=$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.bat)
tr -d '\r' <"$bat" >"$T/autoexec.txt"
cat "$T/autoexec.txt"
check "AUTOEXEC.BAT keeps its old line" grep -qx '@ECHO OFF' "$T/autoexec.txt"
check "AUTOEXEC.BAT has the REM line" grep -qix 'REM Zub Demo' "$T/autoexec.txt"
check "AUTOEXEC.BAT has the PATH line with a short path" grep -qE '^PATH %PATH%;C:\\[^ ]+$' "$T/autoexec.txt"
bak=$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.zub)
check "backup autoexec.zub" test -n "$bak"

# uninstall.cfg, exactly.
tr -d '\r' <"$IDIR/uninstall.cfg" >"$T/uninstall.cfg"
cat "$T/uninstall.cfg"
check "uninstall.cfg exactly as expected" diff -u "$ZUB_ROOT/e2e/expected/uninstall.cfg" "$T/uninstall.cfg"

check "the work folder is empty afterwards" work_folder_empty
check "the log names the completion" contains "$LOG" "exit 0 (installed)"
finish
