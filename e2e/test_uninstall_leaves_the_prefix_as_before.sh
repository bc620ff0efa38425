#!/usr/bin/env bash
# tools: Xvfb=xvfb xdotool=xdotool import=imagemagick
# The demo installed silently and removed by the command its Windows entry
# names, started as Windows starts it, with its windows under Xvfb (the
# question and the closing message answered with Enter, as a user would):
# afterwards the prefix is as it was before the install. What may differ:
#
#   - until the next restart: the uninstaller's copy in the temporary folder
#     (users\...\Temp\~zub-uninstall-N.exe) and the PendingFileRenameOperations
#     value that deletes it then; a restart (wineboot -r) takes both away;
#   - Wine's own housekeeping: the display adapters, their driver and modes,
#     which Wine registers anew for whichever display a program finds (none
#     during the silent install, an Xvfb for the uninstall's windows), and the
#     count of its services' starts (e2e/uninstall_lib.sh lists the keys).
. "$ZUB_ROOT/e2e/common.sh" "$1"
. "$ZUB_ROOT/e2e/uninstall_lib.sh"
rm -rf "$T/screens"

snapshot "$T/before"
answers Licence=accept InstallType=full FolderStartMenu=1 Finish=return
silent_run
expect_eq "install: exit code" 0 "$STATUS"
snapshot "$T/installed"
snapshot_diff "$T/before" "$T/installed" >"$T/installed.diff"
# (What the comparison passes over would not hide the install.)
check "the install changed the prefix" test -n "$(unexplained "$T/installed.diff")"

command=$(uninstall_string)
echo "UninstallString: $command"
check "the Windows entry names the uninstaller and the title" grep -qF "uninstaller.exe\" $TITLE" <<<"$command"

start_windows || exit 1
(start_uninstall "$command"; exit "$STATUS") &
runner=$!
answer_box '^Confirm$' 01_question || fail "no question was asked"
answer_box '^Zub - Uninstall$' 02_closing_message || fail "no closing message"
wait_runner "$runner"
expect_eq "uninstall: exit code" 0 "$STATUS"
check "the uninstaller's copy ended" wait_uninstaller_copy

snapshot "$T/removed"
snapshot_diff "$T/before" "$T/removed" | tee "$T/removed.diff"
check "before the restart only the copy and Wine's housekeeping differ" \
  test -z "$(unexplained "$T/removed.diff" --before-restart)"
check "the copy waits for the restart" grep -qE 'users/[^/]+/Temp/~zub-uninstall-[0-9]+\.exe' "$T/removed.diff"
restart_prefix
snapshot "$T/restarted"
snapshot_diff "$T/before" "$T/restarted" | tee "$T/restarted.diff"
check "after the restart only Wine's housekeeping differs" test -z "$(unexplained "$T/restarted.diff")"
ls "$T/screens"
finish
