#!/usr/bin/env bash
# Screenshots of every wizard page and of the destination dialog, and one
# walk from the warning page to the ready page driven by real mouse clicks,
# all with real windows on a private Xvfb display.
#
#   wizard_screens.sh BUILD_DIR OUT_DIR [DISPLAY_NUMBER]
#
# BUILD_DIR is a Windows build (win64 here) holding setup/wizard_show.exe and
# its Wine prefix. Exits non-zero when the walk does not reach the ready page
# and install from there.
set -u
build="$(cd "$1" && pwd)"
out="$2"
num="${3:-58}"
mkdir -p "$out"
prefix="$build/wineprefix"
arch=win64
grep -q "CMAKE_SIZEOF_VOID_P:INTERNAL=4" "$build/CMakeCache.txt" 2>/dev/null && arch=win32
wine_run=("$(dirname "$0")/../../scripts/wine-run" --arch "$arch" --prefix "$prefix")
show="$build/setup/wizard_show.exe"

Xvfb ":$num" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null' EXIT
export DISPLAY=":$num"
sleep 2
"${wine_run[@]}" --init >/dev/null 2>&1
# No window manager runs here: let Wine draw every frame and title bar itself.
"${wine_run[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1

# The wizard's client origin on the screen: the window's frame position plus
# the frame (3 pixels at the side, the title bar above).
origin() {
  local w geo
  for _ in $(seq 50); do
    w=$(xdotool search --name "^Zub32 - Setup$" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.2
  done
  geo=$(xdotool getwindowgeometry "$w" | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  set -- $geo
  ox=$(( $1 + 3 )); oy=$(( $2 + 19 ))
}
click() {  # client x y
  xdotool mousemove $(( ox + $1 )) $(( oy + $2 )) click 1
  sleep 0.7
}
gone() {
  for _ in $(seq 150); do
    [ -z "$(xdotool search --name '^Zub32 - Setup$' 2>/dev/null)" ] && return 0
    sleep 0.2
  done
  return 1
}
dir_of() { echo "$prefix/drive_c/users/Public/$1"; }

# Every page: the viewer moves there by itself.
for p in 0 1 2 3 4 5 6; do
  rm -rf "$(dir_of wz$p)"
  "${wine_run[@]}" "$show" "C:\\users\\Public\\wz$p" page "$p" >/dev/null 2>&1 &
  origin
  sleep 3
  import -window root -crop 445x292+$((ox - 6))+$((oy - 22)) "$out/page$p.png"
  click 44 248  # Cancel
  gone || { click 44 248; gone; } || echo "page $p: wizard did not close" >&2
done

# The destination dialog over the destination page.
rm -rf "$(dir_of wzd)"
"${wine_run[@]}" "$show" "C:\\users\\Public\\wzd" dialog >/dev/null 2>&1 &
origin
for _ in $(seq 50); do
  d=$(xdotool search --name "^Select Directory$" 2>/dev/null | head -1)
  [ -n "$d" ] && break
  sleep 0.2
done
sleep 1.5
import -window root "$out/dialog_full.png"
geo=$(xdotool getwindowgeometry "$d" | sed -n 's/ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
set -- $geo
dx=$1; dy=$2
# The dialog's client area (238 x 296) ends 3 pixels inside its frame, below its title bar.
height=$(xdotool getwindowgeometry "$d" | sed -n 's/ *Geometry: [0-9]*x\([0-9]*\).*/\1/p')
cx=$(( dx + 3 )); cy=$(( dy + height - 3 - 296 ))
import -window root -crop 260x330+$((dx - 10))+$((dy - 10)) "$out/dialog.png"
xdotool mousemove $(( cx + 193 )) $(( cy + 206 )) click 1  # the dialog's Cancel
sleep 1
click 44 248
gone || echo "dialog: wizard did not close" >&2

# The walk: Next, Accept, Next, Next, Next reach the ready page; Install ends it.
walk="$(dir_of wzw)"
rm -rf "$walk"
"${wine_run[@]}" "$show" "C:\\users\\Public\\wzw" walk >/dev/null 2>&1 &
origin
sleep 1.5
click 328 248  # Next: licence
click 389 204  # Accept: destination
click 328 248  # Next: folders and shortcuts
click 328 248  # Next: install type
click 328 248  # Next: ready
import -window root -crop 445x292+$((ox - 6))+$((oy - 22)) "$out/walk_ready.png"
click 394 248  # Install
gone || echo "walk: wizard did not close" >&2
cp "$walk/walk.log" "$out/walk.log"
expected=$'page 1\npage 2\npage 3\npage 4\npage 5\npage 6\ninstall C:\\Program Files\\Zub Demo workstation=1 launch=1\nclosed cancelled=0'
if [ "$(tr -d '\r' < "$walk/walk.log")" != "$expected" ]; then
  echo "walk went wrong:" >&2
  cat "$walk/walk.log" >&2
  exit 1
fi
echo "walk reached the ready page and installed"
