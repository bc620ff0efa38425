#!/usr/bin/env bash
# The complete example of docs/install-script.md, taken from the page itself:
# its script and payload checked and packed by zub, installed silently with
# the page's answers file, and the install is what the page says it is.
# tools: python3=python3
. "$ZUB_ROOT/e2e/common.sh" "$1"
doc=$ZUB_ROOT/docs/install-script.md

# example NAME: the fenced block that follows "<!-- example: NAME -->" on the page, with CR LF line ends.
example() {
  awk -v mark="<!-- example: $1 -->" '
    $0 == mark { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { printf "%s\r\n", $0 }' "$doc"
}

P=$T/payload
rm -rf "$P" "$T/dist"
mkdir -p "$P/doc" "$P/samples"
example install.cfg >"$P/install.cfg"
[ -s "$P/install.cfg" ] || { fail "the page holds the example script"; finish; }
cp "$ZUB_WIN_BUILD/demo/demo.exe" "$P/notes.exe"
python3 "$ZUB_ROOT/demo/make_logo.py" "$P/logo.bmp"
printf 'Zub Notes licence\r\nUse it as you like.\r\n' >"$P/license.txt"
printf 'Zub Notes read me\r\n' >"$P/readme.txt"
printf '<html><body>The manual</body></html>\r\n' >"$P/doc/manual.html"
printf '<html><body>Tips</body></html>\r\n' >"$P/doc/tips.html"
printf 'My first note\r\n' >"$P/samples/first-note.txt"

"$ZUB_ZUB" script "$P/install.cfg" --strict >"$T/script.txt"
expect_eq "zub script --strict on the example" 0 "$?"
check "zub script finds nothing to say" grep -qx "0 errors, 0 warnings, 0 notes" "$T/script.txt"
"$ZUB_ZUB" pack "$P" -o "$T/dist" --setup "$ZUB_WIN_BUILD/setup/install.exe" >"$T/pack.txt" 2>&1
expect_eq "zub pack on the example" 0 "$?"
cat "$T/pack.txt"
check "zub pack names the setup program it copied" grep -qE '^setup program: .*install\.exe \((32|64)-bit\)$' "$T/pack.txt"

SRC=$(zub_place_dist "$T/dist")
example answers.ini >"$ZUB_PREFIX/drive_c/answers.ini"
silent_run
expect_eq "exit code" 0 "$STATUS"

# The page's example proposes "Zub Notes" in the Program Files folder, which the shell names.
D="$ZUB_PROGRAM_FILES\\Zub Notes"
IDIR=$(zub_host "$D")
for f in notes.exe readme.txt license.txt doc/manual.html doc/tips.html samples/first-note.txt; do
  to=${f/doc\//Doc/}
  to=${to/samples\//Samples/}
  dst=$(zub_find_ci "$IDIR" "$to")
  if [ -z "$dst" ]; then fail "$to installed"; continue; fi
  check "$to has the payload's bytes" cmp -s "$P/$f" "$dst"
done
# The payload has no uninstaller.exe: zub pack added the project's own.
check "uninstaller.exe is the project's own" cmp -s "$ZUB_WIN_BUILD/setup/uninstaller.exe" "$(zub_find_ci "$IDIR" uninstaller.exe)"
for f in install.exe install.cfg uninstall.cfg; do check "$f in the install directory" test -n "$(zub_find_ci "$IDIR" $f)"; done

# The links, in the folders the shell names.
lnk_path() { lnkinfo "$1" 2>/dev/null | grep -E '^[[:space:]]*Local path[[:space:]]*:' | head -1 | sed 's/^[^:]*:[[:space:]]*//'; }
programs=$(zub_host "$ZUB_SHELL_PROGRAMS")
for lnk in "$programs/Zub Notes/Zub Notes.lnk" "$(zub_host "$ZUB_SHELL_DESKTOP")/Zub Notes.lnk" \
  "$(zub_host "$ZUB_SHELL_START_MENU")/Zub Notes.lnk"; do
  l=${lnk#"$ZUB_PREFIX"/drive_c/}
  [ -f "$lnk" ] && expect_eq "$l starts notes.exe" "$D\\notes.exe" "$(lnk_path "$lnk")" || fail "link $l"
done
lnk="$programs/Zub Notes/Notes Manual.lnk"
[ -f "$lnk" ] && expect_eq "the manual's link" "$D\\Doc\\manual.html" "$(lnk_path "$lnk")" || fail "link Notes Manual"
W=$ZUB_PREFIX/drive_c/windows

ini=$(zub_find_ci "$W" zubnotes.ini)
tr -d '\r' <"$ini" >"$T/zubnotes.ini"
check "INI Program" grep -qxF "Program=$D\\notes.exe" "$T/zubnotes.ini"
check "INI Samples, with its trailing backslash" grep -qxF "Samples=$D\\Samples\\" "$T/zubnotes.ini"
reg=$(zub_wine reg query 'HKCU\Software\Zubcraft\Zub Notes\Settings' 2>/dev/null)
echo "$reg"
check "registry InstallDir" grep -qF "InstallDir    REG_SZ    $D\\" <<<"$reg"
check "registry Manual" grep -qF "Manual    REG_SZ    $D\\Doc\\manual.html" <<<"$reg"
un=$(zub_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zub Notes 2.1' 2>/dev/null)
check "entered in the list of installed software" grep -q "DisplayName    REG_SZ    Zub Notes 2.1" <<<"$un"
check "with the script's Version" grep -q "DisplayVersion    REG_SZ    2.1$" <<<"$un"
check "and Publisher" grep -q "Publisher    REG_SZ    Zubcraft Examples$" <<<"$un"

tr -d '\r' <"$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.bat)" >"$T/autoexec.txt"
check "AUTOEXEC.BAT: the REM line" grep -qx 'REM ZUB NOTES' "$T/autoexec.txt"
check "AUTOEXEC.BAT: the PATH line with the short path" grep -qE '^PATH %PATH%;C:\\[^ ]+$' "$T/autoexec.txt"
check "the old AUTOEXEC.BAT kept as autoexec.zub" test -n "$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.zub)"
check "the work folder is empty afterwards" work_folder_empty
finish
