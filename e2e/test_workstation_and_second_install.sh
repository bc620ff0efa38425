#!/usr/bin/env bash
# A workstation install puts only the workstation files in place; a second
# install over it with Overwrite=no keeps the file the script asks about
# (Data\settings.dat, marked in [Files - OverWrite]) and replaces the others;
# started from another folder, it finds its distribution beside itself.
. "$ZUB_ROOT/e2e/common.sh" "$1"
answers Licence=accept InstallType=workstation Finish=return
silent_run
expect_eq "workstation: exit code" 0 "$STATUS"
check "workstation: demo.exe installed" test -n "$(zub_find_ci "$IDIR" demo.exe)"
check "workstation: readme.txt installed" test -n "$(zub_find_ci "$IDIR" readme.txt)"
check "workstation: no licence file (full install only)" test -z "$(zub_find_ci "$IDIR" license.txt)"
check "workstation: no data files" test -z "$(zub_find_ci "$IDIR" Data/words.txt)"
check "workstation: the Data directory is still made" test -d "$(zub_find_ci "$IDIR" Data)"
check "workstation: work folder empty" work_folder_empty

echo "---- second install over the first, Overwrite=no"
new_prefix prefix-twice
answers Licence=accept InstallType=full Finish=return
silent_run
expect_eq "first install: exit code" 0 "$STATUS"
# The files the workstation install must leave out are the ones a full one installs.
check "full: licence file installed" test -n "$(zub_find_ci "$IDIR" license.txt)"
check "full: data files installed" test -n "$(zub_find_ci "$IDIR" Data/words.txt)"
lic=$(zub_find_ci "$IDIR" Data/settings.dat)
printf 'changed by the user\r\n' >"$lic"
readme=$(zub_find_ci "$IDIR" readme.txt)
cp "$readme" "$T/readme.first"
printf 'changed too\r\n' >"$readme"
SRC=$(zub_place_dist "$ZUB_DIST")
# Started from a folder without install.cfg and without a source folder: the
# program's own folder is the source, and it stays. No Finish= in the answers:
# the program the script preselects is not started.
answers Licence=accept InstallType=full Overwrite=no
LOG=$T/install.log
rm -f "$LOG"
STATUS=0
(cd "$T" && zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" /SILENT '/ANSWERS=C:\answers.ini' "/LOG=Z:${LOG//\//\\}") ||
  STATUS=$?
tr -d '\r' <"$LOG" | sed 's/^/  | /'
expect_eq "second install: exit code" 0 "$STATUS"
check "second install: the program's folder was the source, and it stays" test -f "$ZUB_PREFIX/drive_c/zubdist/install.cfg"
check "second install: the preselected program was not started" contains "$LOG" "launch program not started"
check "second install: asked before overwriting settings.dat, answered No" \
  contains "$LOG" 'box confirm "File Already Exists (settings.dat). Overwrite?" -> No'
expect_eq "second install: settings.dat kept" "changed by the user" "$(tr -d '\r' <"$lic")"
check "second install: readme.txt is the payload's again" cmp -s "$T/readme.first" "$readme"
check "second install: work folder empty" work_folder_empty
finish
