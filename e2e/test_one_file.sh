#!/usr/bin/env bash
# tools: python3=python3 md5sum=coreutils
# The demo packed as one program (zub pack --one-file) installs by itself to
# the same result as the folder form: silently and through a GUI walk, each
# form in a fresh prefix of its own, with the same files, links, INI keys,
# registry values, AUTOEXEC.BAT block and uninstall records. Damaged programs
# are refused by install.exe /SILENT (exit 2, the reason in the log, nothing
# installed) and by zub test.
E2E_XVFB=1
. "$ZUB_ROOT/e2e/common.sh" "$1"
if [ ! -f "${ZUB_ONE_FILE:-}" ]; then
  fail "the demo as one program exists (ZUB_ONE_FILE=${ZUB_ONE_FILE:-})"
  finish
fi
PROGRAM='C:\My Downloads\Zub Demo Setup.exe'

# A fresh prefix with the one program in it and no folder distribution.
new_program_prefix() {
  new_prefix "$1"
  rm -rf "$ZUB_PREFIX/drive_c/zubdist"
  mkdir -p "$(dirname "$(zub_host "$PROGRAM")")"
  cp "$ZUB_ONE_FILE" "$(zub_host "$PROGRAM")"
}
program_run() {  # program_run [PROGRAM]: silent run of the one program; sets STATUS and LOG
  LOG=$T/install.log
  rm -f "$LOG"
  STATUS=0
  zub_wine "$(zub_host "${1:-$PROGRAM}")" /SILENT '/ANSWERS=C:\answers.ini' "/LOG=Z:${LOG//\//\\}" || STATUS=$?
  echo "${1:-$PROGRAM}: exit $STATUS; log:"
  tr -d '\r' <"$LOG" | sed 's/^/  | /'
}
not() { ! "$@" >/dev/null 2>&1; }
snapshot() { zub_install_snapshot "$INSTALL_DIR" "$TITLE" >"$T/$1.txt" 2>&1; }
same_installation() {  # same_installation WHAT FOLDER_SNAPSHOT PROGRAM_SNAPSHOT
  if diff -u "$T/$2.txt" "$T/$3.txt" >"$T/$3.diff"; then
    echo "ok: $1: the same installation as the folder form"
  else
    fail "$1: not the same installation as the folder form (see $T/$3.diff)"
    head -40 "$T/$3.diff"
  fi
}
ANSWERS=(Licence=accept InstallType=full FolderStartMenu=1 FolderDesktop=1 Finish=return)

echo "== silent: the folder form"
answers "${ANSWERS[@]}"
silent_run
expect_eq "folder form: exit code" 0 "$STATUS"
snapshot folder-silent

echo "== silent: the one program"
new_program_prefix program-silent
answers "${ANSWERS[@]}"
program_run
expect_eq "one program: exit code" 0 "$STATUS"
check "the log says the program carried the distribution" contains "$LOG" "distribution carried by the program itself"
snapshot program-silent
same_installation "silent" folder-silent program-silent
installed=$(zub_find_ci "$IDIR" install.exe)
check "the installed setup program is the plain one, without the payload" \
  cmp -s "$installed" "$ZUB_WIN_BUILD/setup/install.exe"
check "the program is unchanged" cmp -s "$ZUB_ONE_FILE" "$(zub_host "$PROGRAM")"
check "the work folder is empty afterwards" work_folder_empty

echo "== GUI walk: the folder form, then the one program"
. "$ZUB_ROOT/e2e/gui_walk.sh"
for form in folder program; do
  shots=$T/screens-$form
  rm -rf "$shots"
  mkdir -p "$shots"
  if [ "$form" = folder ]; then
    new_prefix gui-folder
    zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" "$SRC" >"$T/gui-$form.txt" 2>&1 &
  else
    new_program_prefix gui-program
    zub_wine "$(zub_host "$PROGRAM")" >"$T/gui-$form.txt" 2>&1 &
  fi
  prog=$!
  zub_track "$prog"
  # A box asking for a disk would stand in front of the wizard: the walk
  # reaches the wizard's first page only without one.
  walk_wizard "$prog"
  check "$form: installed by the GUI walk" test -n "$(zub_find_ci "$IDIR" demo.exe)"
  snapshot "gui-$form"
done
same_installation "GUI walk" gui-folder gui-program

echo "== damaged programs"
new_program_prefix damaged
answers "${ANSWERS[@]}"
while IFS='|' read -r kind reason; do
  bad="C:\\My Downloads\\damaged $kind.exe"
  python3 "$ZUB_ROOT/e2e/damage_one_file.py" "$ZUB_ONE_FILE" "$(zub_host "$bad")" "$kind" || fail "$kind: damaged copy made"
  program_run "$bad"
  expect_eq "$kind: install.exe exit code" 2 "$STATUS"
  check "$kind: the log names the damage" grep -qF "is damaged: " "$LOG"
  check "$kind: the log says why ($reason)" grep -qF "$reason" "$LOG"
  check "$kind: nothing installed" test ! -e "$IDIR"
  check "$kind: no work folder" work_folder_empty
  out=$("$ZUB_ZUB" test "$(zub_host "$bad")" 2>&1)
  expect_eq "$kind: zub test exit code" 1 "$?"
  check "$kind: zub test says why" grep -qF "a damaged one-file program: " <<<"$out"
  check "$kind: zub test gives the same reason" grep -qF "$reason" <<<"$out"
done <<'TABLE'
truncated|ends without the trailer that lists its stored files
appended|ends without the trailer that lists its stored files
outside|its trailer points outside the file
overlap|overlap
path|a name with a path in it
TABLE
check "no uninstall entry after the damaged programs" \
  not zub_wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$TITLE"
finish
