#!/usr/bin/env bash
# The demo's uninstall, silent, in the cases where it refuses or keeps
# something: a second uninstall finds no records, a title that is not the
# recorded one, a user's file in a data folder, an INI file that held another
# product's keys before the install. Each in a fresh prefix.
. "$ZUB_ROOT/e2e/common.sh" "$1"
. "$ZUB_ROOT/e2e/uninstall_lib.sh"
CFG="$INSTALL_DIR\\uninstall.cfg"

# A second uninstall: the uninstaller put back, the records gone.
after_second_uninstall() {
  start_uninstall "$(uninstall_string) /SILENT"
  expect_eq "second_uninstall: the first removes" 0 "$STATUS"
  wait_uninstaller_copy
  mkdir -p "$IDIR"
  cp "$ZUB_WIN_BUILD/setup/uninstaller.exe" "$IDIR/"
  COMMAND="\"$INSTALL_DIR\\uninstaller.exe\" $TITLE /SILENT /LOG=$(log_option_path "$ULOG")"
}
check_second_uninstall() {
  check "second_uninstall: refused, naming the file" logged "$ULOG" \
    "box message \"Cannot remove \"$TITLE\": its uninstall information $CFG cannot be read (it does not exist). | Nothing was removed.\" -> OK"
  expect_eq "second_uninstall: nothing touched" "uninstaller.exe" "$(ls "$IDIR")"
}

after_title_mismatch() {
  COMMAND="$(uninstall_string | sed "s/ $TITLE\$//") \"Other Product 2.0\" /SILENT /LOG=$(log_option_path "$ULOG")"
}
check_title_mismatch() {
  check "title_mismatch: refused, naming the file and both titles" logged "$ULOG" \
    "The uninstall information $CFG belongs to \"$TITLE\", not to \"Other Product 2.0\". | Nothing was removed."
  check "title_mismatch: nothing removed" test -f "$IDIR/demo.exe"
  check "title_mismatch: the entry stays" test -n "$(uninstall_string)"
}

after_user_file() { printf 'my notes\r\n' >"$(zub_find_ci "$IDIR" Data)/notes.txt"; }
check_user_file() {
  local data
  data=$(zub_find_ci "$IDIR" Data)
  expect_eq "user_file: the user's file kept" "my notes" "$(tr -d '\r' <"$data/notes.txt")"
  expect_eq "user_file: nothing else in its folder" "notes.txt" "$(ls "$data")"
  check "user_file: the installed files went" test -z "$(zub_find_ci "$IDIR" demo.exe)"
  check "user_file: the closing message names the folder and the file" logged "$ULOG" \
    "These were kept because they hold what this setup did not put there: | $INSTALL_DIR\\Data: it holds what this setup did not install: notes.txt"
  check "user_file: the uninstall entry went" test -z "$(uninstall_string)"
}

before_shared_ini() {
  printf '[Other Product]\r\nColour=blue\r\n' >"$ZUB_PREFIX/drive_c/windows/zubdemo.ini"
}
check_shared_ini() {
  expect_eq "shared_ini: the other product's keys, byte for byte" "$(printf '[Other Product]\r\nColour=blue\r\n' | od -c)" \
    "$(od -c <"$ZUB_PREFIX/drive_c/windows/zubdemo.ini")"
  check "shared_ini: our key logged as removed" logged "$ULOG" "removed INI entry C:\\windows\\zubdemo.ini [Demo] Program"
}

run_case second_uninstall 1
run_case title_mismatch 1
run_case user_file 0
run_case shared_ini 0
finish
