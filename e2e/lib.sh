# shellcheck shell=bash
# Shared helpers of the end-to-end runs (scripts/demo-install, e2e/*.sh,
# faults/*.sh): Wine prefixes holding a distribution, and what an
# installation left in one.
# tools: lnkinfo=liblnk-utils
# Sourced; expects ZUB_WIN_BUILD (a Windows build tree with setup/install.exe
# and demo/demo.exe), ZUB_WINARCH and ZUB_ZUB (see zub_build_trees).
# shellcheck source=../scripts/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

zub_wine() { "$ZUB_ROOT/scripts/wine-run" --arch "$ZUB_WINARCH" --prefix "$ZUB_PREFIX" "$@"; }

# A prefix that was started once and shut down, for copying.
zub_make_template() {
  [ -f "$ZUB_PREFIX_TEMPLATE/.zub-ready" ] && return 0
  local ws=/usr/lib/wine/wineserver
  [ -x "$ws" ] || ws=wineserver
  "$ZUB_ROOT/scripts/wine-run" --arch "$ZUB_WINARCH" --prefix "$ZUB_PREFIX_TEMPLATE" cmd /c exit >/dev/null 2>&1 || true
  WINEPREFIX="$ZUB_PREFIX_TEMPLATE" "$ws" -k 2>/dev/null || true
  WINEPREFIX="$ZUB_PREFIX_TEMPLATE" "$ws" -w 2>/dev/null || true
  [ -f "$ZUB_PREFIX_TEMPLATE/.zub-ready" ]
}

# A fresh Wine prefix in $1. A template made once per $ZUB_PREFIX_TEMPLATE
# is copied, which is much faster than a first start of Wine.
zub_fresh_prefix() {
  ZUB_PREFIX=$1
  rm -rf "$ZUB_PREFIX" "$ZUB_PREFIX.log" "$ZUB_PREFIX.lock"
  if [ -n "${ZUB_PREFIX_TEMPLATE:-}" ]; then
    zub_make_template
    cp -a "$ZUB_PREFIX_TEMPLATE" "$ZUB_PREFIX"
  fi
  zub_wine --init >/dev/null 2>&1
  # An AUTOEXEC.BAT in the root of the Windows drive, to be backed up.
  [ -f "$ZUB_PREFIX/drive_c/autoexec.bat" ] || printf '@ECHO OFF\r\n' >"$ZUB_PREFIX/drive_c/AUTOEXEC.BAT"
}

# What the shell of the prefix answers (win/tools/shell_folder_paths.cpp):
# ZUB_SHELL_DESKTOP, ZUB_SHELL_START_MENU and ZUB_SHELL_PROGRAMS, the folders
# the links belong in (the all-users ones for a program with administrator
# rights, where the system has them), ZUB_PROGRAM_FILES, ZUB_ADMINISTRATOR
# (1 or 0) and ZUB_SHELL_PATH, the PATH a process started now gets.
zub_shell_answers() {
  local line common=
  declare -gA ZUB_SHELL=()
  while IFS= read -r line; do
    ZUB_SHELL[${line%%=*}]=${line#*=}
  done < <(zub_wine "$ZUB_WIN_BUILD/win/shell_folder_paths.exe")
  ZUB_ADMINISTRATOR=${ZUB_SHELL[Administrator]:-0}
  if [ "$ZUB_ADMINISTRATOR" = 1 ] && [ -n "${ZUB_SHELL[CommonDesktop]:-}" ] &&
    [ -n "${ZUB_SHELL[CommonStartMenu]:-}" ] && [ -n "${ZUB_SHELL[CommonPrograms]:-}" ]; then
    common=Common
  fi
  ZUB_SHELL_DESKTOP=${ZUB_SHELL[${common}Desktop]:-}
  ZUB_SHELL_START_MENU=${ZUB_SHELL[${common}StartMenu]:-}
  ZUB_SHELL_PROGRAMS=${ZUB_SHELL[${common}Programs]:-}
  ZUB_PROGRAM_FILES=${ZUB_SHELL[ProgramFiles]:-}
  ZUB_SHELL_PATH=${ZUB_SHELL[PATH]:-}
  [ -n "$ZUB_SHELL_DESKTOP" ] && [ -n "$ZUB_PROGRAM_FILES" ]
}

zub_stop_prefix() { [ -z "${ZUB_PREFIX:-}" ] || zub_wine --stop >/dev/null 2>&1 || true; }

# Host path of a C: path inside the prefix, e.g. zub_host 'C:\windows'.
zub_host() {
  local p=${1#?:}
  p=${p//\\//}
  echo "$ZUB_PREFIX/drive_c$p"
}

# Finds a host file by a path whose letter case may differ (Wine keeps the case
# it was created with).
zub_find_ci() {
  local base=$1 rel=$2
  find "$base" -ipath "$base/$rel" -print -quit 2>/dev/null
}

# Copies the distribution into the prefix (the program empties its source
# directory at the end) and prints its Windows path.
zub_place_dist() {
  local dist=$1 name=${2:-zubdist}
  rm -rf "$ZUB_PREFIX/drive_c/$name"
  mkdir -p "$ZUB_PREFIX/drive_c/$name"
  cp -r "$dist/." "$ZUB_PREFIX/drive_c/$name/"
  echo "C:\\$name"
}

# Prints what an installation left in the prefix. $1: the install directory
# (Windows path), $2: the product title.
zub_report_install() {
  local dir=$1 title=$2 host
  host=$(zub_host "$dir")
  echo "== files in $dir"
  (cd "$host" && find . -type f -printf '%TY-%Tm-%Td %TH:%TM  %10s  %P\n' | sort -k4)
  echo
  zub_install_records "$title"
  echo
  echo "== $dir\\uninstall.cfg"
  tr -d '\r' <"$host/uninstall.cfg"
}

# The same without dates, with a checksum of every file: two installations
# that did the same print the same. $1: the install directory, $2: the title.
zub_install_snapshot() {
  local dir=$1 title=$2 host
  host=$(zub_host "$dir")
  echo "== files in $dir"
  (cd "$host" && find . -type f -printf '%P\n' | sort | while IFS= read -r f; do
    printf '%10s  %s  %s\n' "$(stat -c %s "$f")" "$(md5sum <"$f" | cut -c1-32)" "$f"
  done)
  echo
  zub_install_records "$title"
  echo
  echo "== $dir\\uninstall.cfg"
  tr -d '\r' <"$host/uninstall.cfg"
}

# Links, INI keys, registry values, PATH and AUTOEXEC.BAT of the demo's
# installation. $1: the product title.
zub_install_records() {
  local title=$1
  echo "== shell links"
  find "$ZUB_PREFIX/drive_c" -iname '*.lnk' \( -ipath '*/Desktop/*' -o -ipath '*/Start Menu/*' \) | sort |
    while read -r lnk; do
      echo "-- ${lnk#$ZUB_PREFIX/drive_c/}"
      lnkinfo "$lnk" 2>/dev/null | grep -Ei 'local path|working directory|icon location|relative path' | sed 's/^\s*/   /'
    done
  echo
  echo "== INI keys (C:\\windows\\zubdemo.ini)"
  local ini
  ini=$(zub_find_ci "$ZUB_PREFIX/drive_c/windows" zubdemo.ini)
  [ -n "$ini" ] && tr -d '\r' <"$ini" || true
  echo
  echo "== registry values"
  { zub_wine reg query 'HKCU\Software\Zubcraft' /s 2>/dev/null || true; } | sed '/^$/d'
  { zub_wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$title" /s 2>/dev/null || true; } | sed '/^$/d'
  echo
  echo "== PATH in the environment"
  { zub_wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH 2>/dev/null || true; } | sed '/^$/d'
  { zub_wine reg query 'HKCU\Environment' /v PATH 2>/dev/null || true; } | sed '/^$/d'
  echo
  echo "== C:\\AUTOEXEC.BAT"
  tr -d '\r' <"$(zub_find_ci "$ZUB_PREFIX/drive_c" autoexec.bat)"
}
