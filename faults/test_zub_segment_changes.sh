#!/usr/bin/env bash
# A segment file shortened or the next one removed while zub is reading the
# set: the run stops with exit 1 and a message naming the segment, the member
# being written is not left behind, the members before it are complete.
# The reader is stopped (SIGSTOP) once it has the segment open, the file is
# changed, and it is let go on.
. "$ZUB_ROOT/faults/lib.sh" "$1"

P=$T/payload
rm -rf "$P" "$T/dist"
mkdir -p "$P/data"
for i in 1 2 3 4 5 6; do head -c 8000000 /dev/urandom >"$P/data/f$i.bin"; done
printf '[Setup - Main]\r\nInstall Dir=Fault\r\n[Directories]\r\n1=<INSTALLDIR>~\r\n' >"$P/install.cfg"
echo "licence" >"$P/license.txt"
setup_stand_in "$T/install.exe"
"$ZUB_ZUB" pack "$P" -o "$T/dist" --setup "$T/install.exe" --disk-size 20000000 --quiet 2>/dev/null || { fail "pack"; finish; }
ls -l "$T/dist"

# case: command | change made while disk.001 is open | what the message names
cases=(
  "extract|shorten disk.001|disk.001"
  "test|shorten disk.001|disk.001"
  "extract|remove disk.002|disk.002"
  "test|remove disk.002|disk.002"
)
for c in "${cases[@]}"; do
  IFS='|' read -r cmd change names <<<"$c"
  echo "---- zub $cmd, $change while disk.001 is read"
  D=$T/d
  rm -rf "$D" "$T/out"
  cp -r "$T/dist" "$D"
  args=()
  [ "$cmd" = extract ] && args=(-d "$T/out")
  # A fast run may end before it is caught: up to three tries.
  stopped=""
  for try in 1 2 3; do
    rm -rf "$T/out"
    "$ZUB_ZUB" "$cmd" "$D" "${args[@]}" --quiet >"$T/out.txt" 2>&1 &
    pid=$!
    zub_track "$pid"
    stopped=$(stop_when_open "$pid" "$D/disk.001") && break
    zub_wait "$pid"
  done
  if [ -z "$stopped" ]; then
    fail "$cmd: caught zub with disk.001 open"
    continue
  fi
  read -r spid pos <<<"$stopped"
  change_segment_set "$change" "$D" "$pos"
  kill -CONT "$spid"
  status=0
  zub_wait "$pid" || status=$?
  sed 's/^/  | /' "$T/out.txt"
  expect_eq "$cmd/$change: exit code 1" 1 "$status"
  check "$cmd/$change: the message names $names" contains "$T/out.txt" "$names"
  if [ "$cmd" = extract ]; then
    # Every file left is complete and equal to the payload's.
    bad=""
    for f in "$T/out"/*; do
      [ -e "$f" ] || continue
      n=$(basename "$f")
      src=$(find "$P" -name "$n" | head -1)
      cmp -s "$f" "$src" || bad+=" $n"
    done
    expect_eq "$cmd/$change: no incomplete file left in the target" "" "$bad"
    check "$cmd/$change: not every file written" test "$(ls "$T/out" 2>/dev/null | wc -l)" -lt 7
  fi
done
finish
