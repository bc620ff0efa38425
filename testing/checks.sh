# shellcheck shell=bash
# The checks of the end-to-end and fault tests (e2e/test_*.sh, faults/test_*.sh)
# and their runs of install.exe. Sourced with the test's output directory as
# $1 ($T); expects ZUB_ROOT, and for the Windows runs ZUB_WIN_BUILD,
# ZUB_WINARCH and INSTALL_DIR (the Windows path the product installs into) or
# after_new_prefix (see new_prefix).
#
#   check WHAT COMMAND...        COMMAND must succeed
#   expect_eq WHAT EXPECTED ACTUAL
#   contains FILE TEXT           TEXT is in FILE
#   lacks FILE TEXT              TEXT is not in FILE; the same test must show
#                                TEXT in a file where it belongs (contains), or
#                                finish fails: a changed wording would otherwise
#                                turn the check into one that always passes
#   finish                       ends the test: exit 0 when every check passed
set -uo pipefail
# shellcheck source=../e2e/lib.sh
. "$ZUB_ROOT/e2e/lib.sh"
T=$1
mkdir -p "$T"
T=$(cd "$T" && pwd)
CHECK_FAILS=0
declare -A CHECK_LACKED=() CHECK_SEEN=()
zub_at_exit zub_stop_prefix

fail() { echo "FAILED: $*"; CHECK_FAILS=$((CHECK_FAILS + 1)); }
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
expect_eq() {
  if [ "$2" == "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
contains() {
  grep -qF -- "$2" "$1" || return 1
  CHECK_SEEN[$2]=1
}
lacks() {
  CHECK_LACKED[$2]=1
  ! grep -qF -- "$2" "$1"
}
# next_line_matches FILE LINE REGEX: the line right after the first line that
# is exactly LINE matches the extended REGEX.
next_line_matches() { grep -A1 -m1 -xF -- "$2" "$1" | sed -n 2p | grep -qE -- "$3"; }
is_empty_dir() { [ -d "$1" ] && [ -z "$(ls -A "$1")" ]; }
finish() {
  local text
  for text in "${!CHECK_LACKED[@]}"; do
    [ -n "${CHECK_SEEN[$text]:-}" ] ||
      fail "\"$text\" is only ever checked to be absent; no case here shows it where it belongs"
  done
  [ "$CHECK_FAILS" = 0 ] && echo "all checks passed" || echo "$CHECK_FAILS checks failed"
  [ "$CHECK_FAILS" = 0 ]
  exit $?
}

# ---- runs of install.exe ----

# new_prefix NAME [DIST]: stops the current prefix and makes a fresh one in
# $T/NAME holding a copy of DIST (default $ZUB_DIST) at C:\zubdist ($SRC).
# W is the prefix's Windows directory, IDIR the install directory INSTALL_DIR
# (host paths). A test library whose install directory depends on the prefix
# defines after_new_prefix, which runs last and sets them.
new_prefix() {
  [ -n "${ZUB_PREFIX:-}" ] && zub_stop_prefix
  zub_fresh_prefix "$T/$1"
  SRC=$(zub_place_dist "${2:-$ZUB_DIST}")
  W=$ZUB_PREFIX/drive_c/windows
  [ -n "${INSTALL_DIR:-}" ] && IDIR=$(zub_host "$INSTALL_DIR")
  if declare -F after_new_prefix >/dev/null; then after_new_prefix; fi
}

# answers LINE...: the answers file C:\answers.ini of the next silent run.
answers() {
  { printf '[Answers]\r\n'; for l in "$@"; do printf '%s\r\n' "$l"; done; } >"$ZUB_PREFIX/drive_c/answers.ini"
}

# silent_run [SOURCE_DIR]: runs install.exe /SILENT from C:\zubdist on SOURCE_DIR
# (default $SRC) with C:\answers.ini; sets STATUS and LOG (the log, CR removed).
# silent_start starts it in the background (RUN_PID), silent_wait waits for it.
silent_start() {
  LOG=$T/install.log
  rm -f "$LOG" "$LOG.raw"
  zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" /SILENT '/ANSWERS=C:\answers.ini' \
    "/LOG=Z:${LOG//\//\\}.raw" "${1:-$SRC}" &
  RUN_PID=$!
  zub_track "$RUN_PID"
}
silent_wait() {
  STATUS=0
  zub_wait "$RUN_PID" || STATUS=$?
  tr -d '\r' <"$LOG.raw" >"$LOG" 2>/dev/null
  echo "install.exe exit $STATUS; log:"
  sed 's/^/  | /' "$LOG"
}
silent_run() {
  silent_start "$@"
  silent_wait
}

# The work folder is gone or empty.
work_folder_empty() {
  local w
  w=$(zub_find_ci "$W" temp/z)
  [ -z "$w" ] || [ -z "$(ls -A "$w")" ]
}
