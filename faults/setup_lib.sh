# shellcheck shell=bash
# Helpers of the install.exe fault tests: a small product packed by zub with
# the Windows build's install.exe, installed silently under Wine in a fresh
# prefix per case (new_prefix NAME DIST, silent_run). Sourced after lib.sh.
TITLE='Zub Fault 1.0'
INSTALL_DIR='C:\Zub Fault'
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
  # Without a licence and without the warning page the wizard waits on an
  # empty licence page, which zub warns about; the silent runs accept it.
  "$ZUB_ZUB" pack "$p" -o "$out" --setup "$ZUB_WIN_BUILD/setup/install.exe" --force --quiet 2>/dev/null
}

# fault_answers [DESTINATION]: every fault run accepts the licence and
# installs in full into DESTINATION (default $INSTALL_DIR).
fault_answers() { answers Licence=accept InstallType=full "Destination=${1:-$INSTALL_DIR}" Finish=return; }

# control_run DIST: DIST installed in a fresh prefix with nothing in the way:
# exit 0, the wizard shown, the completion message, the INI file and the
# registry value. It shows that the texts the fault cases must not log are the
# ones this program does log, that the places where they look for an INI file
# or a registry value that must not be there are where it goes, and that the
# distribution itself is sound.
control_run() {
  echo "---- control: the same distribution with nothing in the way"
  new_prefix prefix-control "$1"
  fault_answers
  silent_run
  expect_eq "control: exit code 0 (installed)" 0 "$STATUS"
  check "control: the wizard is shown" contains "$LOG" "wizard shown"
  check "control: the completion message is shown" contains "$LOG" "has be completed"
  check "control: readme.txt installed" test -f "$IDIR/readme.txt"
  check "control: the INI file is written" test -n "$(zub_find_ci "$W" zubfault.ini)"
  check "control: the registry value is written" test -n "$(reg_value 'Software\Zubcraft\Zub Fault\Settings' InstallPath)"
}

# map_drive LETTER DIR: DIR becomes drive LETTER: of the prefix.
map_drive() { ln -sfn "$2" "$ZUB_PREFIX/dosdevices/${1,,}:"; }

# The registry value the script writes, as reg query prints it (empty: none).
reg_value() { zub_wine reg query "HKCU\\$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -F "$2" || true; }
