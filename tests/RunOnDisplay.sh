#!/bin/sh
# Runs a Windows program under Wine on an X display: wineserver wine program [arguments...]. PLOMRIK_WINE_DISPLAY
# names the display to use; without it an Xvfb of its own is started, and stopped at the end. Exits with the
# program's exit code.
set -u
wineserver=$1
shift
work=$(mktemp -d)
xvfb=""
finish() {
    # The prefix's next programs get a server of their own, whose desktop knows no display that is about to go.
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
if [ -n "${PLOMRIK_WINE_DISPLAY:-}" ]; then
    DISPLAY=$PLOMRIK_WINE_DISPLAY
else
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    tries=600
    while [ ! -s "$work/display" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "Xvfb did not start; it comes with the package xvfb" >&2; exit 1; }
        sleep 0.1
    done
    DISPLAY=":$(cat "$work/display")"
fi
export DISPLAY
# Wine's desktop process, which every window of the prefix goes through, takes the display of the server's first
# program; the suite's server started with none, so the program gets a server of its own with the display.
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null
"$@"
