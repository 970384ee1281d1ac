#!/bin/sh
# Runs a program on an X server of its own, a virtual one started for it and stopped at its end:
# RunOnXvfb.sh program [arguments...]. Exits with the program's exit code.
set -u
. "$(dirname "$0")/Xvfb.sh"
work=$(mktemp -d)
finish() {
    StopXvfb
    rm -rf "$work"
}
trap finish EXIT
StartXvfb "$work" || exit 1
"$@"
