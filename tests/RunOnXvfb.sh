#!/bin/sh
# Runs a program on an X server of its own, a virtual one started for it and stopped at its end:
# RunOnXvfb.sh program [arguments...]. Exits with the program's exit code.
set -u
work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
finish() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
# The server writes its display's number once it takes connections; the pipe ends without one when it cannot start.
number=""
read -r number <"$work/display"
[ -n "$number" ] || { echo "Xvfb did not start; it comes with the package xvfb" >&2; exit 1; }
DISPLAY=":$number" "$@"
