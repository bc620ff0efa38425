#!/usr/bin/env bash
# The demo installed silently into the proposed destination (the shell's
# Program Files folder): files with their contents and dates, the shell links
# in the folders the shell names, the INI key, the registry values,
# AUTOEXEC.BAT and its backup with its PATH line in the environment's PATH,
# the uninstall information and the complete uninstall entry, and an empty
# work folder afterwards.
. "$ZUB_ROOT/e2e/common.sh" "$1"
pathBefore=$ZUB_SHELL_PATH
echo "shell folders: desktop $ZUB_SHELL_DESKTOP, Start Menu $ZUB_SHELL_START_MENU, Programs $ZUB_SHELL_PROGRAMS," \
  "Program Files $ZUB_PROGRAM_FILES, administrator $ZUB_ADMINISTRATOR"
answers Licence=accept InstallType=full FolderStartMenu=1 Finish=return
started=$(date +%s)
silent_run
expect_eq "exit code" 0 "$STATUS"
check "installed into the shell's Program Files folder" test -f "$IDIR/demo.exe"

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

# Shell links in the folders the shell names, read back with lnkinfo.
lnk_field() { lnkinfo "$1" 2>/dev/null | grep -E "^[[:space:]]*$2[[:space:]]*:" | head -1 | sed 's/^[^:]*:[[:space:]]*//'; }
W=$ZUB_PREFIX/drive_c/windows
desktop=$(zub_host "$ZUB_SHELL_DESKTOP")
startMenu=$(zub_host "$ZUB_SHELL_START_MENU")
# FolderStartMenu=1 alone: the program folder goes into the Start Menu itself.
for lnk in "$desktop/Zub Demo.lnk" "$startMenu/Zub Demo.lnk" "$startMenu/Zub Demo/Zub Demo.lnk"; do
  l=${lnk#"$ZUB_PREFIX"/drive_c/}
  if [ ! -f "$lnk" ]; then fail "link $l exists"; continue; fi
  echo "ok: link $l exists"
  expect_eq "$l target" "$INSTALL_DIR\\demo.exe" "$(lnk_field "$lnk" 'Local path')"
  expect_eq "$l working directory" "$INSTALL_DIR\\" "$(lnk_field "$lnk" 'Working directory')"
  expect_eq "$l icon" "$INSTALL_DIR\\demo.exe" "$(lnk_field "$lnk" 'Icon location')"
done
lnk="$startMenu/Zub Demo/Zub Demo Read Me.lnk"
[ -f "$lnk" ] && expect_eq "read-me link target" "$INSTALL_DIR\\readme.txt" "$(lnk_field "$lnk" 'Local path')" ||
  fail "read-me link in the program folder"
check "no desktop link for the read-me (not offered there)" test ! -e "$desktop/Zub Demo Read Me.lnk"
check "no program folder in the Programs folder" test ! -e "$(zub_host "$ZUB_SHELL_PROGRAMS")/Zub Demo"
# Exactly the five links, and none in the folders of old below the Windows directory.
expect_eq "links anywhere on the drive" 5 "$(find "$ZUB_PREFIX/drive_c" -iname 'Zub Demo*.lnk' | wc -l)"
check "nothing below C:\\windows\\Desktop or Start Menu" \
  test -z "$(zub_find_ci "$W" Desktop)$(zub_find_ci "$W" 'Start Menu')"

# INI key and registry values.
ini=$(zub_find_ci "$W" zubdemo.ini)
check "INI key written" grep -qxF "Program=$INSTALL_DIR\\demo.exe" <(tr -d '\r' <"$ini")
reg=$(zub_wine reg query 'HKCU\Software\Zubcraft\Zub Demo\Settings' 2>/dev/null)
check "registry InstallPath" grep -qF "InstallPath    REG_SZ    $INSTALL_DIR\\" <<<"$reg"
check "registry Version" grep -qF "Version    REG_SZ    1.0" <<<"$reg"
echo "$reg"

# The entry in the list of installed software: every value with its type.
un=$(zub_wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$TITLE" 2>/dev/null)
echo "$un"
# Sizes of the installed files (uninstall.cfg is written by the install, not installed).
bytes=$(find "$IDIR" -type f ! -iname uninstall.cfg -printf '%s\n' | awk '{ s += $1 } END { print s }')
uninstaller="\"$INSTALL_DIR\\uninstaller.exe\""
while IFS='|' read -r name type value; do
  expect_eq "uninstall entry $name" "$name    $type    $value" "$(grep -E "^ +$name +REG_" <<<"$un" | sed 's/^ *//')"
done <<VALUES
DisplayName|REG_SZ|$TITLE
UninstallString|REG_SZ|$uninstaller $TITLE
QuietUninstallString|REG_SZ|$uninstaller /SILENT $TITLE
DisplayIcon|REG_SZ|$INSTALL_DIR\\demo.exe
InstallLocation|REG_SZ|$INSTALL_DIR
DisplayVersion|REG_SZ|1.0
Publisher|REG_SZ|Zubcraft
EstimatedSize|REG_DWORD|$(printf '0x%x' $(((bytes + 1023) / 1024)))
InstallDate|REG_SZ|$(date +%Y%m%d)
NoModify|REG_DWORD|0x1
NoRepair|REG_DWORD|0x1
VALUES

# AUTOEXEC.BAT: the block appended, the old file kept as autoexec.zub.
bat=$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.bat)
tr -d '\r' <"$bat" >"$T/autoexec.txt"
cat "$T/autoexec.txt"
check "AUTOEXEC.BAT keeps its old line" grep -qx '@ECHO OFF' "$T/autoexec.txt"
check "AUTOEXEC.BAT has the REM line" grep -qix 'REM Zub Demo' "$T/autoexec.txt"
check "AUTOEXEC.BAT has the PATH line with a short path" grep -qE '^PATH %PATH%;C:\\[^ ]+$' "$T/autoexec.txt"
bak=$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.zub)
check "backup autoexec.zub" test -n "$bak"

# Windows of the NT family never reads AUTOEXEC.BAT: the PATH line's entry is
# appended to PATH in the environment, which a process started now sees.
entry=$(sed -n 's/^PATH %PATH%;//p' "$T/autoexec.txt")
scope=HKCU
envKey='HKCU\Environment'
if [ "$ZUB_ADMINISTRATOR" = 1 ]; then
  scope=HKLM
  envKey='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
fi
zub_shell_answers
expect_eq "a new process's PATH: the old one and the entry after it" "$pathBefore;$entry" "$ZUB_SHELL_PATH"
env=$(zub_wine reg query "$envKey" /v PATH 2>/dev/null)
echo "$env"
check "PATH in the environment keeps its type and ends with the entry" \
  grep -qE "^ +PATH +REG_EXPAND_SZ +%SystemRoot%.*;${entry//\\/\\\\}\$" <<<"$env"

# uninstall.cfg, exactly, with the folders of this prefix's shell; the
# sections of what the install created and wrote follow the others (the
# uninstall tests look at them).
tr -d '\r' <"$IDIR/uninstall.cfg" >"$T/uninstall.cfg"
cat "$T/uninstall.cfg"
expected=$(<"$ZUB_ROOT/e2e/expected/uninstall.cfg")
expected=${expected//@INSTALL@/"$INSTALL_DIR"}
expected=${expected//@DESKTOP@/"$ZUB_SHELL_DESKTOP"}
expected=${expected//@START_MENU@/"$ZUB_SHELL_START_MENU"}
expected=${expected//@PROGRAMS@/"$ZUB_SHELL_PROGRAMS"}
expected=${expected//@PATH_RECORD@/"$scope~PATH~$entry"}
printf '%s\n' "$expected" >"$T/uninstall.expected"
awk '/^\[/ { created = ($0 ~ /^\[Uninstall - (Created|INI|INI Files|Registry|Registry Keys|AUTOEXEC)\]$/) } !created' \
  "$T/uninstall.cfg" >"$T/uninstall-others.cfg"
check "uninstall.cfg exactly as expected" diff -u "$T/uninstall.expected" "$T/uninstall-others.cfg"
check "the classic sections come first" \
  test -z "$(sed -n '/^\[Uninstall - /,$p' "$T/uninstall.cfg" | grep -E '^\[(Program|UNINS|Folders|Registry)\]$')"
check "uninstall.cfg records what the install created" grep -qxF "1=$INSTALL_DIR\\" "$T/uninstall.cfg"

check "the work folder is empty afterwards" work_folder_empty
check "the log names the completion" contains "$LOG" "exit 0 (installed)"
finish
