# shellcheck shell=bash
# Sourced by every e2e test: $1 is the test's own output directory. Gives the
# checks and a fresh prefix holding a copy of the demo distribution.
TITLE='Zub Demo 1.0'
# shellcheck source=../testing/checks.sh
. "$ZUB_ROOT/testing/checks.sh" "$1"
# Called by new_prefix: the prefix's shell names its folders
# (zub_shell_answers); INSTALL_DIR is the proposed destination, in the shell's
# Program Files folder, and IDIR the same on the host.
after_new_prefix() {
  zub_shell_answers || fail "the shell of the prefix names its folders"
  INSTALL_DIR="$ZUB_PROGRAM_FILES\\Zub Demo"
  IDIR=$(zub_host "$INSTALL_DIR")
}
# A test that shows windows sets E2E_XVFB=1 before sourcing this: the prefix's
# Wine session starts with its first program, and one started without a
# display puts no window on a display that comes later.
if [ "${E2E_XVFB:-0}" = 1 ]; then
  zub_start_xvfb || { fail "Xvfb did not start"; finish; }
fi
new_prefix prefix
