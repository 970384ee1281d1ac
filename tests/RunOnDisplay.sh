#!/bin/sh
# Runs a Windows program under Wine on an X display: wineserver wine program [arguments...]. PLOMRIK_WINE_DISPLAY
# names the display to use; without it an Xvfb of its own is started (Xvfb.sh), and stopped at the end. Exits with
# the program's exit code.
set -u
. "$(dirname "$0")/Xvfb.sh"
wineserver=$1
shift
work=$(mktemp -d)
finish() {
    # The prefix's next programs get a server of their own, whose desktop knows no display that is about to go.
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
    StopXvfb
    rm -rf "$work"
}
trap finish EXIT
if [ -n "${PLOMRIK_WINE_DISPLAY:-}" ]; then
    DISPLAY=$PLOMRIK_WINE_DISPLAY
else
    StartXvfb "$work" || exit 1
fi
export DISPLAY
# Wine's desktop process, which every window of the prefix goes through, takes the display of the server's first
# program; the suite's server started with none, so the program gets a server of its own with the display.
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null
"$@"
