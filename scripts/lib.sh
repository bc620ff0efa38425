# shellcheck shell=bash
# tools: Xvfb=xvfb timeout=coreutils
# Shared by the scripts that build and run the programs (the test tiers, the
# demo, the end-to-end and fault tests). Sourced; sourcing it twice is harmless.
#
#   zub_at_exit COMMAND...       runs COMMAND when the script ends, also on INT and TERM
#   zub_track PID                stops background job PID when the script ends
#   zub_wait PID                 waits for a tracked job and forgets it (its status)
#   zub_job COMMAND...           runs COMMAND and waits for it, stopped with the script
#   zub_until SECONDS COMMAND... retries COMMAND every 0.1 s; false once SECONDS passed
#   zub_win_arch                 win32 where this machine runs 32-bit Wine, else win64
#   zub_build_trees TARGET...    finds (and brings up to date) the native and the Windows build
#   zub_start_xvfb [NUMBER]      a private X display for this script; sets DISPLAY
#   zub_run_tests ...            runs a tier's test scripts (see there)
[ -n "${ZUB_LIB_LOADED:-}" ] && return 0
ZUB_LIB_LOADED=1
ZUB_ROOT=${ZUB_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export ZUB_ROOT

# ---- ending cleanly ----

ZUB_AT_EXIT=()
ZUB_TRAPS_OF=
zub_at_exit() {
  # Traps belong to one process: a subshell sets its own.
  if [ "$ZUB_TRAPS_OF" != "$BASHPID" ]; then
    ZUB_TRAPS_OF=$BASHPID
    ZUB_AT_EXIT=()
    trap zub_run_at_exit EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
  fi
  ZUB_AT_EXIT+=("$*")
}
# Latest first, each once, whatever the others do.
zub_run_at_exit() {
  local i
  for ((i = ${#ZUB_AT_EXIT[@]} - 1; i >= 0; i--)); do
    eval "${ZUB_AT_EXIT[i]}" || true
  done
  ZUB_AT_EXIT=()
}

# zub_track [--group] PID: with --group, PID leads a process group of its own
# (a job started under `set -m`), and the whole group is stopped.
ZUB_TRACKED=()
zub_track() {
  [ ${#ZUB_TRACKED[@]} -eq 0 ] && zub_at_exit zub_stop_tracked
  if [ "$1" = --group ]; then ZUB_TRACKED+=("-$2"); else ZUB_TRACKED+=("$1"); fi
}
# A job that ended is forgotten: its process id may come back as another's.
zub_untrack() {
  local keep=() id
  for id in "${ZUB_TRACKED[@]}"; do [ "$id" = "$1" ] || [ "$id" = "-$1" ] || keep+=("$id"); done
  ZUB_TRACKED=("${keep[@]}")
}
zub_wait() {
  local rc=0
  wait "$1" || rc=$?
  zub_untrack "$1"
  return $rc
}
# A job stopped by SIGSTOP ends only once it is let go on.
zub_stop_tracked() {
  local id
  for id in "${ZUB_TRACKED[@]}"; do
    kill -0 -- "$id" 2>/dev/null || continue
    kill -TERM -- "$id" 2>/dev/null
    kill -CONT -- "$id" 2>/dev/null
  done
  for id in "${ZUB_TRACKED[@]}"; do
    zub_until 10 eval "! kill -0 -- $id 2>/dev/null" || kill -KILL -- "$id" 2>/dev/null
    wait "${id#-}" 2>/dev/null
  done
  ZUB_TRACKED=()
}

# A foreground command would hold off the script's traps until it ended; as a
# tracked background job it is waited for, and stopped when the script is.
zub_job() {
  "$@" &
  local pid=$!
  zub_track "$pid"
  zub_wait "$pid"
}

zub_now() { date +%s%N; }
zub_until() {
  local end=$(($(zub_now) + $1 * 1000000000))
  shift
  until "$@"; do
    [ "$(zub_now)" -ge "$end" ] && return 1
    sleep 0.1
  done
}

# ---- build trees ----

zub_win_arch() {
  if "$ZUB_ROOT/scripts/wine-run" --can-run-win32; then echo win32; else echo win64; fi
}

# Sets ZUB_WINARCH, ZUB_WIN_BUILD, ZUB_NATIVE_BUILD and ZUB_ZUB (the zub tool)
# and exports them. The Windows build is build/win32, or build/win64 where
# 32-bit programs cannot run; ZUB_WIN_BUILD and ZUB_NATIVE_BUILD name trees
# built elsewhere, which are taken as they are. Otherwise the zub tool and
# the Windows TARGETs are built first (nothing to do when they are current).
zub_build_trees() {
  if [ -n "${ZUB_WIN_BUILD:-}" ]; then
    ZUB_WIN_BUILD=$(cd "$ZUB_WIN_BUILD" && pwd) || return 1
    ZUB_WINARCH=$("$ZUB_ROOT/scripts/wine-run" --arch-of "$ZUB_WIN_BUILD/setup/install.exe") || return 1
  else
    ZUB_WINARCH=$(zub_win_arch)
    ZUB_WIN_BUILD=$ZUB_ROOT/build/$ZUB_WINARCH
    if [ $# -gt 0 ]; then
      (cd "$ZUB_ROOT" && cmake --preset "$ZUB_WINARCH" >/dev/null && cmake --build --preset "$ZUB_WINARCH" --target "$@") ||
        return 1
    fi
  fi
  if [ -n "${ZUB_NATIVE_BUILD:-}" ]; then
    ZUB_NATIVE_BUILD=$(cd "$ZUB_NATIVE_BUILD" && pwd) || return 1
  else
    ZUB_NATIVE_BUILD=$ZUB_ROOT/build/native
    (cd "$ZUB_ROOT" && cmake --preset native >/dev/null && cmake --build --preset native --target zub) || return 1
  fi
  ZUB_ZUB=$ZUB_NATIVE_BUILD/tools/zub/zub
  export ZUB_WINARCH ZUB_WIN_BUILD ZUB_NATIVE_BUILD ZUB_ZUB
}

# ---- a private X display ----

# Xvfb picks a free display itself and names it on fd 3 once it accepts
# connections; nothing is probed or slept for. It ends with the script.
zub_start_xvfb() {
  local num=${1:-} dfile
  dfile=$(mktemp)
  Xvfb ${num:+":$num"} -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 9>&- &
  ZUB_XVFB_PID=$!
  zub_track "$ZUB_XVFB_PID"
  # (An Xvfb that could not start ends at once.)
  zub_until 20 eval '[ -s "$dfile" ] || ! kill -0 "$ZUB_XVFB_PID" 2>/dev/null'
  if [ ! -s "$dfile" ]; then
    rm -f "$dfile"
    echo "Xvfb did not start within 20 s${num:+ on :$num}" >&2
    return 1
  fi
  DISPLAY=":$(head -1 "$dfile")"
  export DISPLAY
  rm -f "$dfile"
}

# ---- running a tier's tests ----

# zub_run_tests TIER DIR OUT PATTERN JOBS [--keep-passed]
# Runs every DIR/test_*.sh whose name contains PATTERN (all when empty), JOBS
# at a time, each as `bash TEST OUT/NAME` with its output in OUT/NAME.txt, and
# reports each as it ends. A test's own directory OUT/NAME is removed once it
# passed; --keep-passed keeps all of it but its Wine prefixes. Fails when a test fails or when no test matches:
# a tier that ran nothing has tested nothing. Each test runs in a process
# group of its own, stopped with the tier.
zub_run_tests() {
  local tier=$1 dir=$2 out=$3 pattern=$4 jobsMax=$5 keep=${6:-} name pid rc
  local names=() failed=() start=$SECONDS
  zub_test_names "$tier" "$dir" "$pattern" || return 1
  names=("${ZUB_TEST_NAMES[@]}")
  declare -gA ZUB_TEST_OF=() ZUB_TEST_T0=()
  ZUB_TEST_PIDS=()
  zub_at_exit zub_stop_tests
  for name in "${names[@]}"; do
    while [ ${#ZUB_TEST_PIDS[@]} -ge "$jobsMax" ]; do zub_reap_test "$out" "$keep" || failed+=("$ZUB_REAPED"); done
    rm -rf "${out:?}/$name" "$out/$name.txt"
    mkdir -p "$out/$name"
    # (Job control gives the job a process group of its own.)
    set -m
    bash "$ZUB_ROOT/$dir/$name.sh" "$out/$name" >"$out/$name.txt" 2>&1 &
    pid=$!
    set +m
    ZUB_TEST_OF[$pid]=$name
    ZUB_TEST_T0[$pid]=$SECONDS
    ZUB_TEST_PIDS+=("$pid")
  done
  while [ ${#ZUB_TEST_PIDS[@]} -gt 0 ]; do zub_reap_test "$out" "$keep" || failed+=("$ZUB_REAPED"); done
  echo "$tier: $((${#names[@]} - ${#failed[@]})) passed, ${#failed[@]} failed in $((SECONDS - start)) s; output in $out"
  [ ${#failed[@]} -eq 0 ]
}
# zub_test_names TIER DIR PATTERN: sets ZUB_TEST_NAMES to the names of the
# DIR/test_*.sh that contain PATTERN; fails, saying so, when there is none.
# A tier calls it first as well, so that a pattern matching nothing fails
# before anything is built.
zub_test_names() {
  local tier=$1 dir=$2 pattern=$3 t name
  ZUB_TEST_NAMES=()
  for t in "$ZUB_ROOT/$dir"/test_*.sh; do
    [ -f "$t" ] || continue
    name=$(basename "$t" .sh)
    [ -n "$pattern" ] && [[ $name != *"$pattern"* ]] && continue
    ZUB_TEST_NAMES+=("$name")
  done
  [ ${#ZUB_TEST_NAMES[@]} -gt 0 ] && return 0
  echo "$tier: no test${pattern:+ whose name contains \"$pattern\"} in $dir/" >&2
  return 1
}
# Waits for the next test to end and reports it; false when it failed.
zub_reap_test() {
  local out=$1 keep=$2 pid="" rc=0 name p rest=()
  wait -n -p pid "${ZUB_TEST_PIDS[@]}" || rc=$?
  [ -n "$pid" ] || return 0  # a signal ended the wait
  for p in "${ZUB_TEST_PIDS[@]}"; do [ "$p" = "$pid" ] || rest+=("$p"); done
  ZUB_TEST_PIDS=("${rest[@]}")
  name=${ZUB_TEST_OF[$pid]}
  ZUB_REAPED=$name
  if [ "$rc" = 0 ]; then
    echo "PASS $name ($((SECONDS - ZUB_TEST_T0[$pid])) s)"
    if [ "$keep" = --keep-passed ]; then
      # What a passed test shows (logs, screenshots) stays; its Wine prefixes,
      # about 600 MB each, go, so that repeated runs do not fill the disk.
      local prefixes=()
      mapfile -d '' prefixes < <(find "${out:?}/$name" -name system.reg -printf '%h\0')
      [ ${#prefixes[@]} = 0 ] || rm -rf "${prefixes[@]}"
    else
      # Payloads and prefixes are large; the output stays.
      rm -rf "${out:?}/$name"
    fi
    return 0
  fi
  echo "FAIL $name ($((SECONDS - ZUB_TEST_T0[$pid])) s, exit code $rc), output in $out/$name.txt:"
  grep -E '^FAILED' "$out/$name.txt" | sed 's/^/    /'
  tail -n 15 "$out/$name.txt" | sed 's/^/    /'
  return 1
}
# A test's group gets TERM: the test's own traps stop its Wine, Xvfb and RAM disks.
zub_stop_tests() {
  local pid
  for pid in "${ZUB_TEST_PIDS[@]}"; do kill -TERM -- "-$pid" 2>/dev/null; done
  for pid in "${ZUB_TEST_PIDS[@]}"; do
    zub_until 30 eval "! kill -0 $pid 2>/dev/null" || kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  ZUB_TEST_PIDS=()
}
