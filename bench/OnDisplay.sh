#!/bin/sh
# Runs the benchmark with an X display for its start measurement: the one given in DISPLAY, else an Xvfb of its
# own, stopped at the end. Without Xvfb it runs on Qt's offscreen platform alone.
set -u
. "$(dirname "$0")/../tests/Xvfb.sh"
work=$(mktemp -d)
trap 'StopXvfb; rm -rf "$work"' EXIT
# Qt asks for a runtime folder of the user's own; a session gives one, a bare shell may not.
[ -n "${XDG_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR="$work"
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    StartXvfb "$work" || unset DISPLAY
fi
"$@"
