#!/bin/sh
# Starts the program from the build folder given as the first argument. Without SystemDrive, the program
# edits a sample drive in the build folder, so that a first run shows it at work.
set -eu
build=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: set DISPLAY (or run under xvfb-run) to see the window."
    exit 1
fi
if [ -z "${SystemDrive:-}" ]; then
    SystemDrive="$(cd "$build" && pwd)/sample-drive"
    etc="$SystemDrive/Windows/System32/drivers/etc"
    if [ ! -f "$etc/hosts" ]; then
        mkdir -p "$etc"
        cp "$(dirname "$0")/sample-hosts" "$etc/hosts"
    fi
    echo "SystemDrive is not set; editing the sample in $etc/hosts"
    export SystemDrive
fi
exec "$build/plomrik"
