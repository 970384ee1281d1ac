#!/bin/sh
# Runs the benchmark with an X display for its start measurement: the one given in DISPLAY, else an Xvfb of its
# own, stopped at the end. Without Xvfb it runs on Qt's offscreen platform alone.
set -u
work=$(mktemp -d)
xvfb=""
finish() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
# Qt asks for a runtime folder of the user's own; a session gives one, a bare shell may not.
[ -n "${XDG_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR="$work"
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    tries=600
    while [ ! -s "$work/display" ] && [ "$tries" -gt 0 ]; do
        tries=$((tries - 1))
        sleep 0.1
    done
    [ -s "$work/display" ] && export DISPLAY=":$(cat "$work/display")"
fi
"$@"
