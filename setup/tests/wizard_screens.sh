#!/usr/bin/env bash
# tools: Xvfb=xvfb xdotool=xdotool import=imagemagick
# Screenshots of every wizard page and of the destination dialog, and one
# walk from the warning page to the ready page driven by real mouse clicks,
# all with real windows on a private Xvfb display. The pages and the dialog
# are shot a second time from a viewer without install.exe's manifest: the
# manifest must not change how Windows draws them.
#
#   wizard_screens.sh BUILD_DIR OUT_DIR [DISPLAY_NUMBER]
#
# BUILD_DIR is a Windows build holding setup/wizard_show.exe and
# setup/wizard_show_plain.exe. Exits non-zero when a page does not come up,
# the wizard does not close when it should, the walk does not reach the ready
# page and install from there, or a page differs between the two viewers.
#
# Every wait watches for the thing itself, never a fixed time: the program's
# own window (by its process id, so a window of an earlier run cannot stand in
# for it), the page changes wizard_show logs, a screen that stopped changing,
# the program's exit. Each wait is bounded (ZUB_GUI_WAIT seconds, default 30)
# and says so when it runs out.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
limit="${ZUB_GUI_WAIT:-30}"
viewer="$build/setup/wizard_show.exe"
plainViewer="$build/setup/wizard_show_plain.exe"
show=$viewer
# shellcheck source=gui_session.sh
. "$here/gui_session.sh"

status=0
job=
app=
fail() { echo "wizard_screens: $*" >&2; status=1; }
note() { echo "[$(gui_elapsed)s] $*"; }

stop_app() {  # a program that will not end is stopped by its pid
  if [ -n "$job" ] && ! app_ended; then
    [ -n "$app" ] && kill "$app" 2>/dev/null
    gui_until 5 app_ended || pkill -KILL -P "$job"
    gui_until 5 app_ended || kill -KILL "$job" 2>/dev/null
  fi
  [ -n "$job" ] && wait "$job" 2>/dev/null
  job='' app=''
}
trap 'stop_app; gui_session_stop' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
gui_session_start "$build" "${3:-}" || exit 1
note "display $DISPLAY, Wine prefix $gui_prefix"
public="$gui_prefix/drive_c/users/Public"

app_pid() {  # the Wine process under wine-run, once it carries the program's name
  local name
  name=$(basename "$show")
  # The process name as the system keeps it: its first 15 characters.
  app=$(pgrep -P "$job" -x "${name:0:15}" | head -1)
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
  gui_until "$limit" app_pid || { fail "$name: wizard_show did not start within $limit s"; stop_app; return 1; }
}

found_window() {  # REGEX: the program's own mapped window of that title
  win=$(xdotool search --all --pid "$app" --onlyvisible --name "$1" 2>/dev/null | head -1)
  [ -n "$win" ]
}
window() {  # WHAT REGEX: waits for the window; sets win, wx, wy, wh
  gui_until "$limit" found_window "$2" || { fail "$1: no window \"$2\" within $limit s"; return 1; }
  # shellcheck disable=SC2034 # eval sets all of them
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X wy=$Y wh=$HEIGHT
}
wizard() {  # WHAT: the wizard's window and its client origin (3 pixels of frame, 16 of title bar)
  window "$1" '^Zub32 - Setup$' || return 1
  ox=$((wx + 3)) oy=$((wy + 19))
}

log_text() { [ -f "$log" ] && tr -d '\r' <"$log"; }
last_line_is() { [ "$(log_text | tail -1)" = "$1" ]; }
reached() {  # WHAT LINE: wizard_show logs each page change once the page is in place
  gui_until "$limit" last_line_is "$2" || {
    fail "$1: \"$2\" not reached within $limit s (log: $(log_text | tr '\n' '|'))"
    return 1
  }
}

# shot FILE GEOMETRY: once three grabs in a row come out the same, the page
# has finished painting (a blinking caret would never match; the wizard's
# pages have none). The PNGs carry no time stamp, so equal pixels make equal
# files.
settled() {
  local now=$1.grab$((grabs++ % 2))
  import -window root -crop "$2" +repage -define png:exclude-chunks=date,time "png:$now" 2>/dev/null
  if [ -n "$prev" ] && cmp -s "$now" "$prev"; then
    same=$((same + 1))
  else
    same=1
  fi
  prev=$now
  [ "$same" -ge 3 ] && return 0
  sleep 0.2
  return 1
}
shot() {
  prev='' same=0 grabs=0
  gui_until "$limit" settled "$1" "$2" || fail "$(basename "$1"): the screen was still changing after $limit s"
  mv -f "$prev" "$1"
  rm -f "$1".grab?
}

# Two clicks on the same spot less than half a second apart make a double
# click, which a flat (owner-drawn) button reports as such instead of as a
# click: clicks are kept 0.6 s apart.
last_click=0
click_at() {  # screen x y
  local wait_ms=$(((last_click + 600000000 - $(gui_now)) / 1000000))
  [ "$wait_ms" -gt 0 ] && sleep "$(printf '0.%03d' "$wait_ms")"
  xdotool mousemove "$1" "$2" click 1
  last_click=$(gui_now)
}
click() { click_at $((ox + $1)) $((oy + $2)); }  # client x y of the wizard

# closed WHAT: the program ended by itself, and with success.
closed() {
  local rc
  if ! gui_until "$limit" app_ended; then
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

wizard_crop() { echo "445x292+$((ox - 6))+$((oy - 22))"; }

# shoot_pages DIR: every page (the viewer moves there by itself) and the
# destination dialog over the destination page, as DIR/pageN.png and
# DIR/dialog.png.
shoot_pages() {
  local dir=$1 p
  for p in 0 1 2 3 4 5 6; do
    start "wz$p" page "$p" || continue
    if wizard "page $p" && { [ "$p" = 0 ] || reached "page $p" "page $p"; }; then
      shot "$dir/page$p.png" "$(wizard_crop)"
      click 44 248  # Cancel
      cancelled "page $p" && note "page $p"
    else
      stop_app
    fi
  done

  if start wzd dialog; then
    if wizard dialog && window dialog '^Select Directory$'; then
      [ "$dir" = "$out" ] && shot "$out/dialog_full.png" 1024x768+0+0
      shot "$dir/dialog.png" "260x330+$((wx - 10))+$((wy - 10))"
      # Its client area (238 x 296) ends 3 pixels inside its frame, below its title bar.
      cx=$((wx + 3)) cy=$((wy + wh - 3 - 296))
      click_at $((cx + 193)) $((cy + 206))  # the dialog's Cancel
      if gui_until "$limit" eval '! found_window "^Select Directory$"'; then
        click 44 248  # the wizard's Cancel
        cancelled dialog && note "dialog"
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
  if wizard walk; then
    step() {  # CLIENT_X CLIENT_Y BUTTON PAGE
      click "$1" "$2"
      reached "walk: $3" "page $4"
    }
    step 328 248 Next 1 && step 389 204 Accept 2 && step 328 248 Next 3 && step 328 248 Next 4 &&
      step 328 248 Next 5 && {
      xdotool mousemove 5 5
      shot "$out/walk_ready.png" "$(wizard_crop)"
      click 394 248  # Install
      walked=1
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
