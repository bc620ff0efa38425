# shellcheck shell=bash
# Shared helpers of the fault tests (faults/test_*.sh): RAM disks, trees
# compared, readers caught with a segment open. Sourced by each test with its
# output directory as $1; expects ZUB_ROOT and ZUB_ZUB (the zub tool), and for
# the Windows runs ZUB_WIN_BUILD and ZUB_WINARCH.
# tools: mount=mount truncate=coreutils
FAULT_MOUNTS=()
# shellcheck source=../scripts/lib.sh
. "$ZUB_ROOT/scripts/lib.sh"
# Registered first, so that it runs last: after the Wine session that may
# hold files on a RAM disk has ended.
zub_at_exit unmount_all
# shellcheck source=../testing/checks.sh
. "$ZUB_ROOT/testing/checks.sh" "$1"
# A stand-in for the setup program where none has to run: just the head of a
# 32-bit Windows program, which zub pack reads to say what it copies.
setup_stand_in() { { printf 'MZ'; head -c 58 /dev/zero; printf '\x40\0\0\0PE\0\0\x4c\x01'; echo ' stand-in'; } >"$1"; }

# ramdisk DIR KILOBYTES [ro]: a small RAM disk mounted on DIR for this test.
ramdisk() {
  local dir=$1 kb=$2 opts="size=${2}k"
  [ "${3:-}" = ro ] && opts+=",ro"
  mkdir -p "$dir"
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo -n"
  if ! $sudo mount -t tmpfs -o "$opts" zubfault "$dir"; then
    echo "cannot mount a RAM disk on $dir (this test needs root or password-less sudo)"
    return 1
  fi
  FAULT_MOUNTS+=("$dir")
}
unmount_all() {
  local sudo="" m
  [ "$(id -u)" = 0 ] || sudo="sudo -n"
  for m in "${FAULT_MOUNTS[@]}"; do $sudo umount "$m" 2>/dev/null || $sudo umount -l "$m" 2>/dev/null || true; done
  FAULT_MOUNTS=()
}

# A list of "size name" of every file below DIR, for comparing trees.
tree_list() { (cd "$1" && find . -type f -printf '%s %P\n' | sort); }
# A digest of every file below DIR (names and bytes).
tree_sum() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha1sum | sha1sum | cut -c1-40); }

# stop_when_open PID FILE: waits until process PID (or a descendant) has FILE
# open, stops that process and prints its pid and the file's read position.
# Fails when PID ends first. Only shell builtins in the loop: the readers are
# fast and a fork per look would miss them.
stop_when_open() {
  local pid=$1 file=$2 p fd pos=""
  local deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    fault_pids "$pid"
    for p in "${FAULT_PIDS[@]}"; do
      for fd in /proc/"$p"/fd/*; do
        if [[ $fd -ef $file ]]; then
          kill -STOP "$p"
          while read -r k v; do [ "$k" = pos: ] && pos=$v; done <"/proc/$p/fdinfo/${fd##*/}" 2>/dev/null
          echo "$p $pos"
          return 0
        fi
      done
    done
    fault_alive "$pid" || return 1
  done
  return 1
}
# True while PID runs (a child that ended but is not waited for yet does not).
fault_alive() {
  local state=""
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 1
  [ "$state" != Z ]
}
# FAULT_PIDS: PID and its descendants.
fault_pids() {
  FAULT_PIDS=()
  local queue=("$1") p kids
  while [ ${#queue[@]} -gt 0 ]; do
    p=${queue[0]}
    queue=("${queue[@]:1}")
    FAULT_PIDS+=("$p")
    for t in /proc/"$p"/task/*/children; do
      kids=()
      [ -e "$t" ] && { read -r -a kids <"$t"; } 2>/dev/null
      queue+=("${kids[@]}")
    done
  done
}

# Changes a segment set under a reader stopped at byte POS of its disk.001:
#   change_segment_set "shorten disk.001"|"remove disk.002" DIR POS
change_segment_set() {
  local size
  size=$(stat -c %s "$2/disk.001")
  echo "stopped at byte ${3:-?} of $size"
  case "$1" in
    "shorten disk.001") truncate -s $((size / 2)) "$2/disk.001" ;;
    "remove disk.002") rm -f "$2/disk.002" ;;
    *) echo "change_segment_set: unknown change: $1" >&2; return 1 ;;
  esac
}
