#!/usr/bin/env bash
# zub extract onto a RAM disk that fills up: the member that does not fit is
# reported by name and removed, the members before it are complete, nothing
# lands outside the target (current directory, TMPDIR, the distribution).
. "$ZUB_ROOT/faults/lib.sh" "$1"

# data\a.txt (6 bytes, stored), big.bin (3 MB random, stored), c.txt (4.3 MB
# of numbers, lh5), z.txt (small, stored): the disk fills inside a stored and
# inside a decoded member.
P=$T/payload
rm -rf "$P" "$T/dist" "$T/cwd" "$T/tmp"
mkdir -p "$P/data" "$T/cwd" "$T/tmp"
echo small >"$P/data/a.txt"
head -c 3000000 /dev/urandom >"$P/data/big.bin"
seq 1 600000 >"$P/data/c.txt"
echo last >"$P/data/z.txt"
printf '[Setup - Main]\r\nInstall Dir=Fault\r\n[Directories]\r\n1=<INSTALLDIR>~\r\n' >"$P/install.cfg"
echo "licence" >"$P/license.txt"
setup_stand_in "$T/install.exe"
"$ZUB_ZUB" pack "$P" -o "$T/dist" --setup "$T/install.exe" --quiet 2>/dev/null || { fail "pack"; finish; }
distSum=$(tree_sum "$T/dist")

# case: RAM disk KB | extract options | members that fit | members that do not
cases=(
  "2048|--flat|a.txt z.txt license.txt|big.bin c.txt"
  "5120|--templates|data/a.txt data/big.bin data/z.txt license.txt|data/c.txt"
)
for c in "${cases[@]}"; do
  IFS='|' read -r kb opts fit nofit <<<"$c"
  echo "---- ${kb} KB RAM disk, zub extract $opts"
  R=$T/ram$kb
  ramdisk "$R" "$kb" || { fail "RAM disk"; continue; }
  status=0
  (cd "$T/cwd" && TMPDIR=$T/tmp "$ZUB_ZUB" extract "$T/dist" -d "$R/out" $opts --quiet) >"$T/out.txt" 2>&1 || status=$?
  sed 's/^/  | /' "$T/out.txt"
  expect_eq "$kb KB: exit code 1 (bad data)" 1 "$status"
  for f in $nofit; do
    check "$kb KB: the message names $f and says it was not written" \
      grep -qE "member $(basename "$f"): .*not written" "$T/out.txt"
    check "$kb KB: no part of $f is left" test ! -e "$R/out/$f"
  done
  for f in $fit; do
    src=$(find "$P" -path "$P/$f" -o -path "$P/data/$f" | head -1)
    check "$kb KB: $f complete" cmp -s "$src" "$R/out/$f"
  done
  for f in $nofit; do
    check "$kb KB: the message for $f says the disk is full and names the file" \
      grep -qE "member $(basename "$f"): the disk is full, not enough space to write .*/$f; not written" "$T/out.txt"
  done
  expect_eq "$kb KB: only the files that fit are in the target" \
    "$(for f in $fit; do echo "$f"; done | sort)" "$(cd "$R/out" && find . -type f -printf '%P\n' | sort)"
  expect_eq "$kb KB: nothing on the RAM disk outside the target" "out" "$(ls -A "$R")"
  check "$kb KB: nothing written in the current directory" is_empty_dir "$T/cwd"
  check "$kb KB: nothing written in TMPDIR" is_empty_dir "$T/tmp"
  expect_eq "$kb KB: the distribution is unchanged" "$distSum" "$(tree_sum "$T/dist")"
done

echo "---- a target that is full before the first file"
R=$T/ramfull
ramdisk "$R" 64 || fail "RAM disk"
mkdir -p "$R/out"
head -c 65536 /dev/zero >"$R/filler" 2>/dev/null
status=0
"$ZUB_ZUB" extract "$T/dist" -d "$R/out" --quiet >"$T/out.txt" 2>&1 || status=$?
sed 's/^/  | /' "$T/out.txt"
expect_eq "full disk: exit code 1" 1 "$status"
check "full disk: the big member is named" grep -qE "member big.bin: .*not written" "$T/out.txt"
check "full disk: the message says the disk is full" grep -qE "member big.bin: the disk is full" "$T/out.txt"
expect_eq "full disk: no file claims to be complete" "" \
  "$(cd "$R/out" && find . -type f -size +0 -printf '%P\n')"
finish
