# shellcheck shell=bash
# tools: Xvfb=xvfb xdotool=xdotool import=imagemagick convert=imagemagick flock=util-linux timeout=coreutils
# A private X display and a private Wine session for the real-window scripts
# (sourced by gui_screens.sh and wizard_screens.sh).
#
#   gui_session_start BUILD_DIR [DISPLAY_NUMBER]   sets DISPLAY, WINE_RUN (array)
#   gui_session_stop                               ends the program, Wine and Xvfb
#   gui_until SECONDS COMMAND...                   retries COMMAND until it succeeds
#
# The Wine prefix is BUILD_DIR/wineprefix-gui, used by nothing else: the ctest
# prefix of the same build stays untouched, and `wineserver -k` at either end of
# a session stops only what this session started (a server left from an
# aborted run would still talk to a display that is gone). A lock keeps two
# sessions of the same build from sharing it. Every wait is bounded.

gui_now() { date +%s%N; }
gui_t0=$(gui_now)
# Seconds since the script started, for the progress lines.
gui_elapsed() { local ms=$((($(gui_now) - gui_t0) / 1000000)); printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100)); }

# Runs COMMAND every 0.1 s until it succeeds; false once SECONDS have passed.
gui_until() {
  local end=$(($(gui_now) + $1 * 1000000000))
  shift
  until "$@"; do
    [ "$(gui_now)" -ge "$end" ] && return 1
    sleep 0.1
  done
}

gui_wineserver=/usr/lib/wine/wineserver
[ -x "$gui_wineserver" ] || gui_wineserver=wineserver
gui_xvfb=
gui_prefix=

gui_kill_wine() {
  [ -n "$gui_prefix" ] || return 0
  WINEPREFIX="$gui_prefix" "$gui_wineserver" -k >/dev/null 2>&1
  # -w returns once the server (and with it every process of the prefix) is gone.
  WINEPREFIX="$gui_prefix" timeout 20 "$gui_wineserver" -w >/dev/null 2>&1 ||
    echo "gui session: the Wine server of $gui_prefix did not end within 20 s" >&2
}

gui_session_start() {
  local build=$1 num=${2:-} arch=win64 prefix=$1/wineprefix-gui dfile
  # The build runs its own tests under Wine of its own architecture.
  grep -q -- "^CMAKE_CROSSCOMPILING_EMULATOR:.*;--arch;win32;" "$build/CMakeCache.txt" 2>/dev/null && arch=win32
  WINE_RUN=("$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/wine-run" --arch "$arch" --prefix "$prefix")

  exec 9>"$prefix.session-lock"
  flock -w 900 9 || { echo "gui session: $prefix stayed in use for 15 minutes" >&2; return 1; }
  # Only now is the prefix this session's to stop.
  gui_prefix=$prefix
  gui_kill_wine

  # Xvfb reports its display number on fd 3 once it accepts connections; with
  # no number given it picks a free one itself.
  dfile=$(mktemp)
  Xvfb ${num:+":$num"} -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dfile" 9>&- >/dev/null 2>&1 &
  gui_xvfb=$!
  # (An Xvfb that could not start ends at once.)
  gui_until 20 eval '[ -s "$dfile" ] || ! kill -0 "$gui_xvfb" 2>/dev/null'
  if [ ! -s "$dfile" ]; then
    rm -f "$dfile"
    echo "gui session: Xvfb did not start within 20 s${num:+ on :$num}" >&2
    return 1
  fi
  DISPLAY=":$(head -1 "$dfile")"
  export DISPLAY
  rm -f "$dfile"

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

gui_session_stop() {
  gui_kill_wine
  if [ -n "$gui_xvfb" ]; then
    kill "$gui_xvfb" 2>/dev/null
    wait "$gui_xvfb" 2>/dev/null
    gui_xvfb=
  fi
  exec 9>&-
}
