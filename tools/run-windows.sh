#!/bin/sh
# Starts plomrik.exe from the Windows build folder given as the first argument under Wine, in the prefix of the
# Windows tests, whose C: drive holds the hosts file that it edits. A prefix that is not there yet is made first,
# and its hosts file is the sample one until the first save.
set -eu
build=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: set DISPLAY (or run under xvfb-run) to see the window."
    exit 1
fi
prefix="$(cd "$build" && pwd)/wine-prefix"
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
[ -f "$prefix/.plomrik-prefix-ready" ] || sh "$(dirname "$0")/../tests/MakeWinePrefix.sh" "$wine" "$wineserver" "$prefix"
hosts="$prefix/drive_c/windows/system32/drivers/etc/hosts"
if [ ! -f "$prefix/.plomrik-sample-hosts" ]; then
    cp "$(dirname "$0")/sample-hosts" "$hosts"
    touch "$prefix/.plomrik-sample-hosts"
fi
printf '%s\n' "Editing C:\\Windows\\System32\\drivers\\etc\\hosts of the Wine prefix: $hosts"
WINEPREFIX="$prefix" exec "$wine" "$build/plomrik.exe"
