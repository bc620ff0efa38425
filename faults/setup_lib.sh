# Helpers of the install.exe fault tests: a small product packed by zub with
# the Windows build's install.exe, installed silently under Wine in a fresh
# prefix per case. Sourced after lib.sh.
. "$ZUB_ROOT/e2e/lib.sh"
trap 'unmount_all; zub_stop_prefix' EXIT

TITLE='Zub Fault 1.0'
# make_dist OUT [INI_TARGET [REGISTRY_TARGET [BIG_KB]]]: packs the product;
# its script writes one INI key and one registry value, and the line
# $FAULT_AUTOEXEC into AUTOEXEC.BAT when it is set.
make_dist() {
  local out=$1 ini=${2:-zubfault.ini} reg=${3:-'Software\Zubcraft\Zub Fault'} bigkb=${4:-3000}
  local p=$T/payload
  rm -rf "$p" "$out"
  mkdir -p "$p"
  printf 'Zub Fault read me\r\n' >"$p/readme.txt"
  head -c $((bigkb * 1024)) /dev/urandom >"$p/big.bin"
  seq 1 100000 >"$p/notes.txt"
  cat >"$p/install.cfg" <<CFG
[Setup - Main]
Install Dir=Zub Fault
Add to Program Files=0
Show Warning Screen=0
Show Re-Boot=0
Work Station Prompt=0
Header=$TITLE

[Directories]
1=<INSTALLDIR>~

[Files]
1=readme.txt~<INSTALLDIR>
2=big.bin~<INSTALLDIR>
3=notes.txt~<INSTALLDIR>

[INI - Setup]
1=$ini~Fault~Program~<INSTALLDIR>readme.txt
2=$reg~Settings~InstallPath~<INSTALLDIR>
CFG
  [ -n "${FAULT_AUTOEXEC:-}" ] && printf '\n[AUTOEXEC.BAT]\n%s=\n' "$FAULT_AUTOEXEC" >>"$p/install.cfg"
  sed -i 's/$/\r/' "$p/install.cfg"
  "$ZUB_ZUB" pack "$p" -o "$out" --setup "$ZUB_WIN_BUILD/setup/install.exe" --quiet 2>/dev/null
}

# new_prefix NAME DIST: a fresh prefix holding a copy of DIST at C:\zubdist.
new_prefix() {
  [ -n "${ZUB_PREFIX:-}" ] && zub_stop_prefix
  zub_fresh_prefix "$T/$1"
  SRC=$(zub_place_dist "$2")
  W=$ZUB_PREFIX/drive_c/windows
}

# silent_run [DESTINATION]: runs install.exe /SILENT from C:\zubdist; sets
# STATUS and LOG (the log file, CR removed). silent_start starts it in the
# background (RUN_PID), silent_wait waits for it.
silent_start() {
  local dest=${1:-'C:\Zub Fault'}
  printf '[Answers]\r\nLicence=accept\r\nInstallType=full\r\nDestination=%s\r\nFinish=return\r\n' "$dest" \
    >"$ZUB_PREFIX/drive_c/answers.ini"
  LOG=$T/install.log
  rm -f "$LOG" "$LOG.raw"
  zub_wine "$ZUB_PREFIX/drive_c/zubdist/install.exe" /SILENT '/ANSWERS=C:\answers.ini' \
    "/LOG=Z:${LOG//\//\\}.raw" "$SRC" &
  RUN_PID=$!
}
silent_wait() {
  STATUS=0
  wait "$RUN_PID" || STATUS=$?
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

# map_drive LETTER DIR: DIR becomes drive LETTER: of the prefix.
map_drive() { ln -sfn "$2" "$ZUB_PREFIX/dosdevices/${1,,}:"; }

# The registry value the script writes, as reg query prints it (empty: none).
reg_value() { zub_wine reg query "HKCU\\$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -F "$2" || true; }
