# shellcheck shell=bash
# tools: iconv=libc-bin xdotool=xdotool import=imagemagick
# Helpers of the uninstall tests (sourced after e2e/common.sh): snapshots of a
# prefix, the uninstall command of the Windows entry started as Windows starts
# it, and a restart of the prefix.

UNINSTALL_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$TITLE"

# The test's own files inside the prefix live here, out of every snapshot.
fixture_dir() {
  mkdir -p "$ZUB_PREFIX/drive_c/zubtest"
  echo "$ZUB_PREFIX/drive_c/zubtest"
}

# snapshot DIR: the file tree with sizes, the registry exported as text, the
# INI files of the Windows directory and AUTOEXEC.BAT. The distribution and
# the test's own files are left out.
snapshot() {
  local out=$1 c=$ZUB_PREFIX/drive_c root f
  rm -rf "$out"
  mkdir -p "$out"
  (cd "$c" && find . \( -path ./zubtest -o -path ./zubdist -o -path ./answers.ini \) -prune -o \
    \( -type f -printf 'file %P %s\n' -o -type d -printf 'dir %P\n' -o -printf '%y %P\n' \) | sort) >"$out/tree.txt"
  fixture_dir >/dev/null
  for root in HKEY_LOCAL_MACHINE HKEY_CURRENT_USER; do
    rm -f "$c/zubtest/export.reg"
    zub_wine regedit /E 'C:\zubtest\export.reg' "$root" >/dev/null 2>&1
    # One line per key and per value, the value's key in front of it, so that
    # a difference says where it is.
    iconv -f UTF-16LE -t UTF-8 "$c/zubtest/export.reg" | tr -d '\r' | awk '
      /^\[/ { key = $0; print key; next }
      /^$/ { next }
      { line = $0
        while (line ~ /\\$/ && (getline more) > 0) { sub(/\\$/, "", line); sub(/^ +/, "", more); line = line more }
        print key " " line }' >"$out/$root.txt"
  done
  for f in "$c"/windows/*.[iI][nN][iI] "$(zub_find_ci "$c" autoexec.bat)"; do
    [ -f "$f" ] || continue
    echo "== ${f#"$c"/}"
    od -An -c "$f"
  done >"$out/files.txt"
}

# The differences between two snapshots, one line per difference.
snapshot_diff() {
  local f
  for f in tree.txt HKEY_LOCAL_MACHINE.txt HKEY_CURRENT_USER.txt files.txt; do
    diff "$1/$f" "$2/$f" | sed -n "s|^[<>] |$f: &|p"
  done
}

# The UninstallString of the demo's Windows entry, as written.
uninstall_string() {
  zub_wine reg query "$UNINSTALL_KEY" /v UninstallString 2>/dev/null | sed -n 's/^ *UninstallString *REG_SZ *//p'
}

# start_uninstall COMMAND_LINE: starts the line as the Windows list of
# installed software does (CreateProcess, the line as it stands) and waits;
# STATUS is its exit code.
start_uninstall() {
  local d
  d=$(fixture_dir)
  cp "$ZUB_WIN_BUILD/setup/start_command.exe" "$d/"
  printf '%s' "$1" >"$d/command.txt"
  STATUS=0
  zub_wine 'C:\zubtest\start_command.exe' 'C:\zubtest\command.txt' || STATUS=$?
}

# True while the uninstaller's copy in the temporary folder of this prefix runs.
uninstaller_copy_running() {
  local pid
  for pid in $(pgrep -f 'zub-uninstall-' 2>/dev/null); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$ZUB_PREFIX" && return 0
  done
  return 1
}

wait_uninstaller_copy() {
  for _ in $(seq 100); do
    uninstaller_copy_running || return 0
    sleep 0.2
  done
  return 1
}

# What Windows does at its next start: the files marked for deletion go.
restart_prefix() { zub_wine wineboot -r >/dev/null 2>&1; }

# The uninstaller's log, without CR.
show_log() { [ -f "$1" ] && tr -d '\r' <"$1" | sed 's/^/  | /'; }

# What may differ from a snapshot taken before the install once the demo is
# removed. Wine's housekeeping, in these keys and below them: the display
# adapters and monitors with their drivers and modes, which Wine registers for
# whichever display a program finds first (none, or an Xvfb), the system
# parameters it keeps for that display, and the count of its services' starts.
WINE_KEYS=(
  'HKEY_LOCAL_MACHINE\Hardware\DEVICEMAP\VIDEO'
  'HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Video'
  'HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\DeviceClasses'
  'HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Class\{4D36E968-E325-11CE-BFC1-08002BE10318}'
  'HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Class\{4D36E96E-E325-11CE-BFC1-08002BE10318}'
  'HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles'
  'HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\ServiceCurrent'
  'HKEY_CURRENT_USER\Software\Wine\Temporary System Parameters'
)
# Until the next restart: the uninstaller's copy in the temporary folder, with
# the value that deletes it then.
UNTIL_RESTART='^tree.txt: > file users/[^/]+/Temp/~zub-uninstall-[0-9]+\.exe |\\Session Manager\] "PendingFileRenameOperations"='

# True for a difference in a key of WINE_KEYS (or below one).
is_wine_housekeeping() {
  local key p
  case "$1" in HKEY_*.txt:*) ;; *) return 1 ;; esac
  key=$(sed -E 's/^[^[]*\[([^]]*)\].*/\1/' <<<"$1")
  for p in "${WINE_KEYS[@]}"; do
    [[ $key == "$p" || $key == "$p\\"* ]] && return 0
  done
  return 1
}

# unexplained DIFF_FILE [--before-restart]: the differences nothing above explains.
unexplained() {
  local line
  while IFS= read -r line; do
    is_wine_housekeeping "$line" && continue
    [ "${2:-}" = --before-restart ] && grep -qE "$UNTIL_RESTART" <<<"$line" && continue
    printf '%s\n' "$line"
  done <"$1"
}

# run_case NAME EXPECTED_EXIT: a fresh prefix; before_NAME (when defined); the
# demo installed silently; after_NAME (when defined); the command of the
# Windows entry with /SILENT /LOG=$ULOG (or $COMMAND when after_NAME set it)
# started as Windows starts it; then check_NAME.
run_case() {
  local name=$1 expected=$2
  echo "---- $name"
  new_prefix "prefix-$name"
  ULOG=$T/$name.log
  rm -f "$ULOG"
  COMMAND=
  if declare -F "before_$name" >/dev/null; then "before_$name"; fi
  answers Licence=accept InstallType=full FolderStartMenu=1 Finish=return
  silent_run
  expect_eq "$name: install exit code" 0 "$STATUS"
  if declare -F "after_$name" >/dev/null; then "after_$name"; fi
  [ -n "$COMMAND" ] || COMMAND="$(uninstall_string) /SILENT /LOG=$(log_option_path "$ULOG")"
  echo "command: $COMMAND"
  start_uninstall "$COMMAND"
  show_log "$ULOG"
  expect_eq "$name: uninstall exit code" "$expected" "$STATUS"
  check "$name: the uninstaller's copy ended" wait_uninstaller_copy
  "check_$name"
}

# The Windows path of a host file (Wine's Z: drive).
log_option_path() { echo "Z:${1//\//\\}"; }

# The boxes the uninstaller showed, from its log.
logged() { grep -qF -- "$2" <(tr -d '\r' <"$1"); }

# ---- windows under Xvfb ----
# Starts Xvfb for the windows that follow. A desktop that Wine started for
# this prefix while there was no display (a silent run) would keep every later
# window from showing, so the prefix's programs are ended first.
start_windows() {
  zub_stop_prefix
  zub_start_xvfb
}
# shot NAME: the screen as $T/screens/NAME.png.
shot() {
  mkdir -p "$T/screens"
  import -window root "$T/screens/$1.png" 2>/dev/null || true
}
# wait_window NAME_REGEX [SECONDS]: prints the id of the first visible window
# of that name (a first window may take long while Wine starts on a busy machine).
wait_window() {
  local w end=$((SECONDS + ${2:-60}))
  while [ "$SECONDS" -lt "$end" ]; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# press_enter WINDOW: activates a box with a click on its frame; Enter then takes its default button.
press_enter() {
  local x y
  read -r x y < <(xdotool getwindowgeometry "$1" | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  xdotool mousemove $((x + 20)) $((y + 8)) click 1
  sleep 0.3
  xdotool key Return
}
# answer_box NAME_REGEX SHOT: waits for the box, keeps a screenshot of it and
# presses its default button.
answer_box() {
  local box
  box=$(wait_window "$1") || return 1
  sleep 0.5
  shot "$2"
  press_enter "$box"
}
# wait_runner PID: waits for a background start_uninstall (at most two
# minutes: a box nobody answered would keep it forever; the prefix's Wine is
# stopped then) and sets STATUS to its exit code.
wait_runner() {
  local end=$((SECONDS + 120))
  while kill -0 "$1" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.5; done
  if kill -0 "$1" 2>/dev/null; then
    fail "the uninstaller did not end"
    zub_stop_prefix
  fi
  STATUS=0
  wait "$1" || STATUS=$?
}
