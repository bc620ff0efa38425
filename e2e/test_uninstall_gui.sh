#!/usr/bin/env bash
# tools: Xvfb=xvfb xdotool=xdotool import=imagemagick
# The uninstall with its windows, under Xvfb, started from the Windows entry
# while the demo program's file is held open: the question, the progress
# window (it shows the step and waits on the file in use), the closing
# message that names the file and why. Screenshots stay in screens/.
. "$ZUB_ROOT/e2e/common.sh" "$1"
. "$ZUB_ROOT/e2e/uninstall_lib.sh"
rm -rf "$T/screens"
answers Licence=accept InstallType=full FolderStartMenu=1 Finish=return
silent_run
expect_eq "install: exit code" 0 "$STATUS"

start_windows || exit 1
d=$(fixture_dir)
cp "$ZUB_WIN_BUILD/setup/hold_file.exe" "$d/"
zub_wine 'C:\zubtest\hold_file.exe' "$INSTALL_DIR\\demo.exe" 'C:\zubtest\held' 'C:\zubtest\release' &
holder=$!
for _ in $(seq 300); do [ -f "$d/held" ] && break; sleep 0.1; done
check "demo.exe is held" test -f "$d/held"

log=$T/uninstall.log
rm -f "$log"
(start_uninstall "$(uninstall_string) /LOG=$(log_option_path "$log")"; exit "$STATUS") &
runner=$!
answer_box '^Confirm$' 01_question || fail "no question was asked"
if wait_window "^$TITLE\$" >/dev/null; then
  sleep 0.5
  shot 02_progress
  echo "ok: the progress window is shown"
else
  fail "no progress window"
fi
answer_box '^Zub - Uninstall$' 03_closing_message || fail "no closing message"
wait_runner "$runner"
show_log "$log"
expect_eq "uninstall: exit code (removed with failures)" 2 "$STATUS"
check "the closing message named the file in use" logged "$log" \
  "These could not be removed: | $INSTALL_DIR\\demo.exe: in use; it will be deleted when Windows restarts"
check "the uninstaller's copy ended" wait_uninstaller_copy
touch "$d/release"
wait "$holder"
restart_prefix
check "after the restart the install directory is gone" test ! -e "$IDIR"
ls "$T/screens"
finish
