#!/usr/bin/env bash
# tools: chmod=coreutils
# The demo's uninstall, silent, where others share what it changed or hold it:
# another product's AUTOEXEC.BAT block after ours, two installs into the same
# directory, a file held open during the uninstall, read-only files. Each in
# a fresh prefix.
. "$ZUB_ROOT/e2e/common.sh" "$1"
. "$ZUB_ROOT/e2e/uninstall_lib.sh"
OTHER_BLOCK=$'REM - Starting Other Update\r\nSET OTHER=1\r\nREM - End of Other\n'

after_autoexec_after_ours() { printf '%s' "$OTHER_BLOCK" >>"$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.bat)"; }
check_autoexec_after_ours() {
  expect_eq "autoexec_after_ours: ours gone, theirs byte for byte" "$(printf '@ECHO OFF\r\n%s' "$OTHER_BLOCK" | od -c)" \
    "$(od -c <"$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.bat)")"
  check "autoexec_after_ours: the backup went" test -z "$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.zub)"
  check "autoexec_after_ours: no file of ours left beside it" \
    test -z "$(find "$ZUB_PREFIX/drive_c" -maxdepth 1 -name '~zub*')"
}

# Two installs into the same directory, then one uninstall: as if neither had been.
before_two_installs() { snapshot "$T/two_installs-before"; }
after_two_installs() {
  SRC=$(zub_place_dist "$ZUB_DIST")
  answers Licence=accept InstallType=full FolderStartMenu=1 Finish=return Overwrite=yes
  silent_run
  expect_eq "two_installs: second install exit code" 0 "$STATUS"
  check "two_installs: two blocks in AUTOEXEC.BAT" \
    test "$(grep -c 'REM - Starting Zubcraft Update' "$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.bat)")" = 2
}
check_two_installs() {
  restart_prefix
  snapshot "$T/two_installs-after"
  snapshot_diff "$T/two_installs-before" "$T/two_installs-after" | tee "$T/two_installs.diff"
  check "two_installs: the prefix is as before the first install" test -z "$(unexplained "$T/two_installs.diff")"
}

after_file_in_use() {
  local d
  d=$(fixture_dir)
  rm -f "$d/release" "$d/held"
  cp "$ZUB_WIN_BUILD/setup/hold_file.exe" "$d/"
  zub_wine 'C:\zubtest\hold_file.exe' "$INSTALL_DIR\\demo.exe" 'C:\zubtest\held' 'C:\zubtest\release' &
  HOLDER=$!
  for _ in $(seq 300); do [ -f "$d/held" ] && break; sleep 0.1; done
  check "file_in_use: demo.exe is held" test -f "$d/held"
}
check_file_in_use() {
  check "file_in_use: the closing message names the file and why" logged "$ULOG" \
    "These could not be removed: | $INSTALL_DIR\\demo.exe: in use; it will be deleted when Windows restarts"
  check "file_in_use: the rest went" test -z "$(zub_find_ci "$IDIR" readme.txt)"
  check "file_in_use: the held file waits" test -f "$IDIR/demo.exe"
  touch "$ZUB_PREFIX/drive_c/zubtest/release"
  wait "$HOLDER"
  restart_prefix
  check "file_in_use: after the restart the file and its folder are gone" test ! -e "$IDIR"
  check "file_in_use: and the uninstaller's copy" test -z "$(find "$ZUB_PREFIX/drive_c/users" -name '~zub-uninstall-*')"
}

# A payload holding a read-only file (zub pack keeps the attribute), and an
# installed file made read-only afterwards.
before_read_only() {
  local payload=$T/ro-payload
  if [ ! -f "$T/ro-dist/install.exe" ]; then
    rm -rf "$payload" "$T/ro-dist"
    "$ZUB_ZUB" extract "$ZUB_DIST" -d "$payload" --templates --quiet
    chmod a-w "$payload/readme.txt"
    # The payload holds the uninstaller the demo distribution shipped.
    "$ZUB_ZUB" pack "$payload" -o "$T/ro-dist" --script "$ZUB_DIST/install.cfg" --setup "$ZUB_DIST/install.exe" --quiet
    chmod -R u+w "$payload"
  fi
  check "read_only: the payload's readme.txt is read-only" bash -c "'$ZUB_ZUB' list '$T/ro-dist' | grep -E '^ +readme.txt .* R' >/dev/null"
  SRC=$(zub_place_dist "$T/ro-dist")
}
after_read_only() {
  check "read_only: the work folder is empty although a payload file was read-only" work_folder_empty
  chmod a-w "$IDIR/license.txt"
}
check_read_only() {
  check "read_only: the read-only installed file went" test ! -e "$IDIR/license.txt"
  check "read_only: the install directory went" test ! -e "$IDIR"
}

run_case autoexec_after_ours 0
run_case two_installs 0
run_case file_in_use 2
run_case read_only 0
finish
