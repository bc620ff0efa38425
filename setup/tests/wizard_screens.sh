#!/usr/bin/env bash
# tools: xdotool=xdotool import=imagemagick
# Screenshots of every wizard page and of the destination dialog, and one
# walk from the warning page to the ready page driven by real mouse clicks,
# all with real windows on a private Xvfb display. The pages and the dialog
# are shot a second time from a viewer without install.exe's manifest: the
# manifest must not change how Windows draws them.
#
#   wizard_screens.sh BUILD_DIR OUT_DIR [DISPLAY_NUMBER]
#
# BUILD_DIR is a Windows build holding setup/wizard_show.exe,
# setup/wizard_show_plain.exe and testing/window_controls.exe. Exits non-zero
# when a page does not come up, the wizard does not close when it should, the
# walk does not reach the ready page and install from there, or a page
# differs between the two viewers.
#
# Every wait watches for the thing itself, never a fixed time: the program's
# own window (by its process id, so a window of an earlier run cannot stand in
# for it), the button to click (by its text, where window_controls.exe finds
# it on the screen), the page changes wizard_show logs, a screen that stopped
# changing, the program's exit. Each wait is bounded (ZUB_GUI_WAIT seconds,
# default 120, see testing/gui.sh) and says so when it runs out.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
viewer="$build/setup/wizard_show.exe"
plainViewer="$build/setup/wizard_show_plain.exe"
show=$viewer
# shellcheck source=gui_session.sh
. "$here/gui_session.sh"
# shellcheck source=../../testing/gui.sh
. "$ZUB_ROOT/testing/gui.sh"

status=0
job=
app=
fail() { echo "wizard_screens: $*" >&2; status=1; }
gui_fail() { fail "$@"; }
note() { echo "[$(gui_elapsed)s] $*"; }

stop_app() {  # a program that will not end is stopped by its pid
  if [ -n "$job" ] && ! app_ended; then
    [ -n "$app" ] && kill "$app" 2>/dev/null
    zub_until 5 app_ended || pkill -KILL -P "$job"
    zub_until 5 app_ended || kill -KILL "$job" 2>/dev/null
  fi
  [ -n "$job" ] && wait "$job" 2>/dev/null
  job='' app=''
}
gui_session_start "$build" "${3:-}" || exit 1
# Registered after the session, so that it runs before the session ends.
zub_at_exit stop_app
note "display $DISPLAY, Wine prefix $gui_prefix"
public="$gui_prefix/drive_c/users/Public"
GUI_WINE=("${WINE_RUN[@]}")
GUI_CONTROLS=$build/testing/window_controls.exe
limit=$GUI_WAIT
WIZ='Zub32 - Setup'

app_pid() {  # the Wine process below wine-run, once it carries the program's name
  local name
  name=$(basename "$show")
  # The process name as the system keeps it: its first 15 characters. Any
  # process below wine-run counts, not only its child: a loader that starts
  # the program through another process must not make it look unstarted.
  app=$(ps -e -o pid=,ppid=,comm= | awk -v top="$job" -v name="${name:0:15}" '
    { parent[$1] = $2; comm[$1] = $3 }
    END {
      for (p in comm) {
        if (comm[p] != name) continue
        for (q = parent[p]; q > 1; q = parent[q]) if (q == top) { print p; exit }
      }
    }')
  [ -n "$app" ]
}
app_ended() { ! kill -0 "$job" 2>/dev/null; }

# start NAME ARGS...: wizard_show working in C:\users\Public\NAME.
start() {
  local name=$1
  shift
  rm -rf "${public:?}/$name"
  # The pointer waits away from where the window opens, or the button under
  # it would be shot in its hover look.
  xdotool mousemove 5 5
  "${WINE_RUN[@]}" "$show" "C:\\users\\Public\\$name" "$@" >"$out/$name.out" 2>&1 9>&- &
  job=$!
  log="$public/$name/walk.log"
  # (A wine-run that ended has nothing more to start.)
  zub_until "$limit" eval 'app_pid || app_ended'
  app_pid || { fail "$name: wizard_show did not start within $limit s (output in $out/$name.out)"; stop_app; return 1; }
}

found_window() {  # REGEX: the program's own mapped window of that title
  win=$(xdotool search --all --pid "$app" --onlyvisible --name "$1" 2>/dev/null | head -1)
  [ -n "$win" ]
}
window() {  # WHAT REGEX: waits for the window; sets win, wx, wy, ww, wh (frame included)
  zub_until "$limit" found_window "$2" || { fail "$1: no window \"$2\" within $limit s"; return 1; }
  # shellcheck disable=SC2034 # eval sets all of them
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
}
crop() { echo "$((ww + 2 * $1))x$((wh + 2 * $1))+$((wx - $1))+$((wy - $1))"; }  # MARGIN: the last window

log_text() { [ -f "$log" ] && tr -d '\r' <"$log"; }
last_line_is() { [ "$(log_text | tail -1)" = "$1" ]; }
reached() {  # WHAT LINE: wizard_show logs each page change once the page is in place
  zub_until "$limit" last_line_is "$2" || {
    fail "$1: \"$2\" not reached within $limit s (log: $(log_text | tr '\n' '|'))"
    return 1
  }
}

# closed WHAT: the program ended by itself, and with success.
closed() {
  local rc
  if ! zub_until "$limit" app_ended; then
    fail "$1: the wizard did not close within $limit s"
    stop_app
    return 1
  fi
  wait "$job"
  rc=$?
  job='' app=''
  [ "$rc" = 0 ] || { fail "$1: wizard_show ended with exit code $rc"; return 1; }
}
cancelled() {  # WHAT: closed, and as a cancelled installation
  closed "$1" || return 1
  last_line_is "closed cancelled=1" || { fail "$1: Cancel did not cancel (log: $(log_text | tr '\n' '|'))"; return 1; }
}

# shoot_pages DIR: every page (the viewer moves there by itself) and the
# destination dialog over the destination page, as DIR/pageN.png and
# DIR/dialog.png.
shoot_pages() {
  local dir=$1 p
  for p in 0 1 2 3 4 5 6; do
    start "wz$p" page "$p" || continue
    if window "page $p" "^$WIZ\$" && { [ "$p" = 0 ] || reached "page $p" "page $p"; }; then
      gui_shot "$dir/page$p.png" "$(crop 3)"
      gui_click "page $p: Cancel" "$WIZ" '&Cancel' && cancelled "page $p" && note "page $p"
    fi
    stop_app
  done

  if start wzd dialog; then
    if window dialog "^$WIZ\$" && window dialog '^Select Directory$'; then
      [ "$dir" = "$out" ] && gui_shot "$out/dialog_full.png"
      gui_shot "$dir/dialog.png" "$(crop 10)"
      if gui_click "dialog: its Cancel" 'Select Directory' '&Cancel' &&
        zub_until "$limit" eval '! found_window "^Select Directory$"'; then
        gui_click "dialog: the wizard's Cancel" "$WIZ" '&Cancel' && cancelled dialog && note "dialog"
      else
        fail "dialog: still open $limit s after its Cancel"
      fi
    fi
    stop_app
  fi
}

shoot_pages "$out"

# The same without the manifest: equal pixels, page by page.
show=$plainViewer
mkdir -p "$out/plain"
shoot_pages "$out/plain"
show=$viewer
for f in "$out"/page?.png "$out/dialog.png"; do
  [ -f "$f" ] || continue
  plain="$out/plain/$(basename "$f")"
  if [ ! -f "$plain" ]; then
    fail "$(basename "$f"): no shot from the viewer without the manifest"
  elif ! cmp -s "$f" "$plain"; then
    fail "$(basename "$f"): the manifest changes how the page is drawn (compare with plain/$(basename "$f"))"
  fi
done
[ "$status" = 0 ] && note "the manifest leaves every page as it was"

# The walk: Next, Accept, Next, Next, Next reach the ready page; Install ends it.
if start wzw walk; then
  if window walk "^$WIZ\$"; then
    step() {  # BUTTON PAGE
      gui_click "walk: $1" "$WIZ" "$1" && reached "walk: $1" "page $2"
    }
    step '&Next' 1 && step Accept 2 && step '&Next' 3 && step '&Next' 4 && step '&Next' 5 && {
      xdotool mousemove 5 5
      gui_shot "$out/walk_ready.png" "$(crop 3)"
      gui_click "walk: Install" "$WIZ" '&Install' && walked=1
    }
  fi
  if [ "${walked:-0}" = 1 ]; then closed walk; else stop_app; fi
  log_text >"$out/walk.log"
  expected=$'page 1\npage 2\npage 3\npage 4\npage 5\npage 6\ninstall C:\\Program Files\\Zub Demo workstation=1 launch=1\nclosed cancelled=0'
  if [ "$(cat "$out/walk.log")" != "$expected" ]; then
    fail "the walk went wrong:"
    cat "$out/walk.log" >&2
  else
    note "walk reached the ready page and installed"
  fi
  # Clicked there or moved there by the viewer, the ready page looks the same.
  [ ! -f "$out/page5.png" ] || [ ! -f "$out/walk_ready.png" ] || cmp -s "$out/page5.png" "$out/walk_ready.png" ||
    fail "the ready page reached by clicks (walk_ready.png) differs from page5.png"
fi

find "$out" -name '*.out' -empty -delete
[ "$status" = 0 ] && note "wizard screenshots in $out"
exit $status
