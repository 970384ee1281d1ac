#!/bin/sh
# Starts the program from the build folder given as the first argument. Without SystemDrive, the program
# edits a sample drive in the build folder, so that a first run shows it at work. With --check it only says
# whether there is a display to show the window on, before anything is installed or built for it.
set -eu
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the program shows a window, and neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    echo "Run it from the desktop's terminal, or on a virtual X server: xvfb-run make run" >&2
    echo "(xvfb-run is in the packages xvfb and xauth)." >&2
    exit 1
fi
[ "$1" = --check ] && exit 0
build=$1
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
