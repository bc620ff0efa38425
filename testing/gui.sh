# shellcheck shell=bash
# tools: xdotool=xdotool import=imagemagick
# Driving a program's real windows under Xvfb (setup/tests/wizard_screens.sh,
# e2e/test_gui_floppies.sh): controls are found by their text through
# window_controls.exe, run in the program's own Wine session, and clicked in
# their middle with the real mouse; screenshots are taken once the screen has
# stopped changing. Every wait is bounded and says what it saw when it runs out.
#
# Sourced after scripts/lib.sh. The caller sets
#   GUI_WINE       (array) the command that runs a Windows program in the program's prefix
#   GUI_CONTROLS   the host path of window_controls.exe
#   GUI_WAIT       how many seconds one wait may take (default $ZUB_GUI_WAIT, else
#                  120: on a busy machine a start of Wine alone can take half a
#                  minute, and every wait ends as soon as what it waits for is there)
# and defines gui_fail MESSAGE, which reports a failure.
#
#   gui_find TITLE TEXT           once: sets GUI_X, GUI_Y (the middle of the visible,
#                                 enabled control whose text matches the glob TEXT
#                                 in the window TITLE) and GUI_WX, GUI_WY, GUI_WW,
#                                 GUI_WH (that window, frame included)
#   gui_wait WHAT TITLE TEXT      waits until gui_find finds it
#   gui_wait_window WHAT TITLE    waits until a window TITLE is shown
#   gui_gone WHAT TITLE TEXT      waits until it is no longer there
#   gui_click WHAT TITLE TEXT     waits for it and clicks it
#   gui_click_at X Y              clicks a screen position
#   gui_texts TITLE               the texts of the window's controls, one a line
#   gui_shot FILE [GEOMETRY]      a PNG of the screen (or WxH+X+Y of it) once it is still
#   gui_window_crop [MARGIN]      the geometry of the window of the last gui_find,
#                                 MARGIN pixels (default 3) added on every side

GUI_WAIT=${ZUB_GUI_WAIT:-120}

gui_find() {
  local kind x y w h enabled cls text
  GUI_LISTING=$("${GUI_WINE[@]}" "$GUI_CONTROLS" "$1" 2>/dev/null) || return 1
  while IFS=$'\t' read -r kind x y w h enabled cls text; do
    if [ "$kind" = window ]; then
      GUI_WX=$x GUI_WY=$y GUI_WW=$w GUI_WH=$h
      continue
    fi
    # shellcheck disable=SC2053 # TEXT is a glob
    [ "$enabled" = 1 ] && [[ $text == $2 ]] || continue
    GUI_X=$((x + w / 2)) GUI_Y=$((y + h / 2))
    return 0
  done <<<"$GUI_LISTING"
  return 1
}

gui_window_crop() {
  local m=${1:-3}
  echo "$((GUI_WW + 2 * m))x$((GUI_WH + 2 * m))+$((GUI_WX - m))+$((GUI_WY - m))"
}

gui_texts() {
  "${GUI_WINE[@]}" "$GUI_CONTROLS" "$1" 2>/dev/null | awk -F'\t' '$1 == "control" && $8 != "" { print $8 }'
}

gui_wait() {
  zub_until "$GUI_WAIT" gui_find "$2" "$3" && return 0
  gui_fail "$1: no \"$3\" in the window \"$2\" within $GUI_WAIT s (it shows: $(gui_texts "$2" | tr '\n' '|'))"
  return 1
}

gui_shown() { "${GUI_WINE[@]}" "$GUI_CONTROLS" "$1" >/dev/null 2>&1; }
gui_wait_window() {
  zub_until "$GUI_WAIT" gui_shown "$2" && return 0
  gui_fail "$1: no window \"$2\" within $GUI_WAIT s"
  return 1
}

gui_absent() { ! gui_find "$@"; }
gui_gone() {
  zub_until "$GUI_WAIT" gui_absent "$2" "$3" && return 0
  gui_fail "$1: \"$3\" still in the window \"$2\" after $GUI_WAIT s"
  return 1
}

# Two clicks on the same spot less than half a second apart make a double
# click, which a flat (owner-drawn) button reports as such instead of as a
# click: clicks are kept 0.6 s apart.
GUI_LAST_CLICK=0
gui_click_at() {
  local waitMs=$(((GUI_LAST_CLICK + 600000000 - $(zub_now)) / 1000000))
  [ "$waitMs" -gt 0 ] && sleep "$(printf '0.%03d' "$waitMs")"
  xdotool mousemove "$1" "$2" click 1
  GUI_LAST_CLICK=$(zub_now)
}

gui_click() {
  gui_wait "$@" || return 1
  gui_click_at "$GUI_X" "$GUI_Y"
}

# Once three grabs in a row come out the same, the screen has finished
# painting (a blinking caret would never match; these windows have none).
# The PNGs carry no time stamp, so equal pixels make equal files.
gui_settled() {
  local now=$1.grab$((GUI_GRABS++ % 2))
  import -window root ${2:+-crop "$2" +repage} -define png:exclude-chunks=date,time "png:$now" 2>/dev/null
  if [ -n "$GUI_PREV" ] && cmp -s "$now" "$GUI_PREV"; then
    GUI_SAME=$((GUI_SAME + 1))
  else
    GUI_SAME=1
  fi
  GUI_PREV=$now
  [ "$GUI_SAME" -ge 3 ] && return 0
  sleep 0.2
  return 1
}
gui_shot() {
  GUI_PREV='' GUI_SAME=0 GUI_GRABS=0
  zub_until "$GUI_WAIT" gui_settled "$1" "${2:-}" ||
    gui_fail "$(basename "$1"): the screen was still changing after $GUI_WAIT s"
  [ -n "$GUI_PREV" ] && mv -f "$GUI_PREV" "$1"
  rm -f "$1".grab?
}
