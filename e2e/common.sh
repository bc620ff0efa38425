# Sourced by every e2e test: $1 is the test's own output directory. Gives a
# fresh prefix holding a copy of the demo distribution, and checks.
set -uo pipefail
. "$ZUB_ROOT/e2e/lib.sh"
T=$1
mkdir -p "$T"
T=$(cd "$T" && pwd)
E2E_FAILS=0
trap 'zub_stop_prefix; zub_stop_xvfb' EXIT

TITLE='Zub Demo 1.0'
# new_prefix NAME: stops the current prefix, makes a fresh one holding a copy
# of the distribution at C:\zubdist ($SRC) and asks its shell for its folders
# (zub_shell_answers); INSTALL_DIR is the proposed destination, in the shell's
# Program Files folder, and IDIR the same on the host.
new_prefix() {
  [ -n "${ZUB_PREFIX:-}" ] && zub_stop_prefix
  zub_fresh_prefix "$T/$1"
  SRC=$(zub_place_dist "$ZUB_DIST")
  zub_shell_answers || fail "the shell of the prefix names its folders"
  INSTALL_DIR="$ZUB_PROGRAM_FILES\\Zub Demo"
  IDIR=$(zub_host "$INSTALL_DIR")
}

fail() { echo "FAILED: $*"; E2E_FAILS=$((E2E_FAILS + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
expect_eq() {  # expect_eq DESCRIPTION EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi
}
contains() { grep -qF -- "$2" "$1"; }
finish() {
  [ "$E2E_FAILS" = 0 ] && echo "all checks passed" || echo "$E2E_FAILS checks failed"
  [ "$E2E_FAILS" = 0 ]
  exit $?
}

# The work folder is gone or empty.
work_folder_empty() {
  local w
  w=$(zub_find_ci "$ZUB_PREFIX/drive_c/windows" temp/z)
  [ -z "$w" ] || [ -z "$(ls -A "$w")" ]
}

# Writes an answers file into the prefix: silent_run ANSWER_LINES... ; runs
# install.exe /SILENT on the copy of the distribution at $SRC; sets STATUS and LOG.
answers() {
  { printf '[Answers]\r\n'; for l in "$@"; do printf '%s\r\n' "$l"; done; } >"$ZUB_PREFIX/drive_c/answers.ini"
}
silent_run() {
  local src=${1:-$SRC}
  LOG=$T/install.log
  rm -f "$LOG"
  STATUS=0
  zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" /SILENT '/ANSWERS=C:\answers.ini' "/LOG=Z:${LOG//\//\\}" "$src" || STATUS=$?
  echo "install.exe exit $STATUS; log:"
  tr -d '\r' <"$LOG" | sed 's/^/  | /'
}
new_prefix prefix
