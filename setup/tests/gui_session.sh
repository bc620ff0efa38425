# shellcheck shell=bash
# tools: xdotool=xdotool import=imagemagick convert=imagemagick flock=util-linux timeout=coreutils
# A private X display and a private Wine session for the real-window scripts
# (sourced by gui_screens.sh and wizard_screens.sh).
#
#   gui_session_start BUILD_DIR [DISPLAY_NUMBER]   sets DISPLAY, WINE_RUN (array);
#                                                  the session ends with the script
#   gui_kill_wine                                  ends every program of the session
#   gui_elapsed                                    seconds since the script started
#
# The Wine prefix is BUILD_DIR/wineprefix-gui, used by nothing else: the ctest
# prefix of the same build stays untouched, and `wineserver -k` at either end of
# a session stops only what this session started (a server left from an
# aborted run would still talk to a display that is gone). A lock keeps two
# sessions of the same build from sharing it. Every wait is bounded.
# shellcheck source=../../scripts/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

gui_t0=$(zub_now)
# Seconds since the script started, for the progress lines.
gui_elapsed() { local ms=$((($(zub_now) - gui_t0) / 1000000)); printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100)); }

gui_wineserver=/usr/lib/wine/wineserver
[ -x "$gui_wineserver" ] || gui_wineserver=wineserver
gui_prefix=

gui_kill_wine() {
  [ -n "$gui_prefix" ] || return 0
  WINEPREFIX="$gui_prefix" "$gui_wineserver" -k >/dev/null 2>&1
  # -w returns once the server (and with it every process of the prefix) is gone.
  WINEPREFIX="$gui_prefix" timeout 20 "$gui_wineserver" -w >/dev/null 2>&1 ||
    echo "gui session: the Wine server of $gui_prefix did not end within 20 s" >&2
}

gui_session_start() {
  local build prefix arch
  build=$(cd "$1" && pwd) || return 1
  prefix=$build/wineprefix-gui
  # The Wine the build's programs need: a 32-bit program under the 64-bit
  # loader would run in a process of another name, started through start.exe.
  arch=$("$ZUB_ROOT/scripts/wine-run" --arch-of "$build/setup/install.exe") || return 1
  WINE_RUN=("$ZUB_ROOT/scripts/wine-run" --arch "$arch" --prefix "$prefix")

  exec 9>"$prefix.session-lock"
  flock -w 900 9 || { echo "gui session: $prefix stayed in use for 15 minutes" >&2; return 1; }
  # Only now is the prefix this session's to stop.
  gui_prefix=$prefix
  gui_kill_wine

  zub_start_xvfb "${2:-}" || return 1
  # Registered after Xvfb, so that it runs before Xvfb ends.
  zub_at_exit gui_kill_wine

  # The first program starts the prefix's desktop on this display.
  "${WINE_RUN[@]}" --init >/dev/null 2>&1 9>&- || { echo "gui session: no Wine prefix at $gui_prefix" >&2; return 1; }
  # No window manager runs here. Wine draws every frame and title bar itself
  # (Decorated), and keeps its windows to itself (Managed): a managed window
  # being hidden waits 2 s for a window manager that never answers.
  if ! grep -q '"Decorated"="N"' "$gui_prefix/user.reg" 2>/dev/null ||
    ! grep -q '"Managed"="N"' "$gui_prefix/user.reg" 2>/dev/null; then
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Decorated"="N"\r\n"Managed"="N"\r\n' \
      >"$gui_prefix/drive_c/gui_session.reg"
    "${WINE_RUN[@]}" regedit /S 'C:\gui_session.reg' >/dev/null 2>&1 9>&-
  fi
  return 0
}
