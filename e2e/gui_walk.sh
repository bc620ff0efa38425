# shellcheck shell=bash
# tools: xdotool=xdotool import=imagemagick
# The GUI runs of the end-to-end tests (sourced after common.sh with
# E2E_XVFB=1): the program's windows driven through testing/gui.sh, every
# control found by its text in the program's windows, every page by a control
# only it has; screenshots go to $shots. walk_wizard is the walk from the
# wizard's warning page to the end of the run that every GUI run makes.
. "$ZUB_ROOT/testing/gui.sh"
GUI_WINE=(zub_wine)
GUI_CONTROLS=$ZUB_WIN_BUILD/testing/window_controls.exe
gui_fail() { fail "$@"; }
shot() { gui_shot "$shots/$1.png"; }
BOX='Zub - Setup'
WIZ='Zub32 - Setup'

# Walks the wizard from the warning page to Install with the choices it
# offers, waits for the demo program it launches, answers the completion
# message and expects the setup program to end with exit code 0; $1 is the
# pid of the running setup program. Screenshots are numbered from 02 on.
walk_wizard() {
  local prog=$1 s button next name walked status
  local done='Your installation of  | Zub Demo 1.0 | has be completed. |  | Please Remove any floppies from drive.'
  # clicked | a control that only the next page shows | its screenshot
  local steps=(
    "&Next|Accept|03_licence"
    "Accept|Browse|04_destination"
    "&Next|Add Folder to Start Menu|05_folders"
    "&Next|Full Install*|06_install_type"
    "&Next|&Install|07_ready"
  )
  if gui_wait "the wizard's warning page" "$WIZ" '&Next'; then
    xdotool mousemove 5 5
    shot 02_wizard_warning
    walked=1
    for s in "${steps[@]}"; do
      IFS='|' read -r button next name <<<"$s"
      gui_click "$name: $button" "$WIZ" "$button" && gui_wait "$name" "$WIZ" "$next" || { walked=0; break; }
      xdotool mousemove 5 5
      shot "$name"
      echo "ok: $button leads to the page with \"$next\""
    done
    [ "$walked" = 1 ] && gui_click "ready page: Install" "$WIZ" '&Install' &&
      import -window root "$shots/08_installing.png" 2>/dev/null
  fi
  if gui_wait_window "the installed demo program" 'Zub Demo'; then
    echo "ok: the installed demo program started"
    shot 09_demo_program
  fi
  if gui_wait "the completion message" "$BOX" "$done"; then
    echo "ok: the completion message is shown"
    shot 10_completed
    gui_click "the completion message: OK" "$BOX" OK
  fi
  if zub_until "$GUI_WAIT" eval '! kill -0 "$prog" 2>/dev/null'; then
    status=0
    zub_wait "$prog" || status=$?
    expect_eq "the setup program ends a completed GUI run with exit code 0" 0 "$status"
  else
    fail "the setup program still running $GUI_WAIT s after the completion message"
  fi
}
