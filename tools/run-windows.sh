#!/bin/sh
# Starts plomrik.exe from the Windows build folder given as the first argument under Wine. With WINEPREFIX set, in
# that prefix as it is, editing the hosts file of its C: drive; else in the prefix of the Windows tests, which is
# made first when it is not there yet, and whose hosts file is the sample one until the first save.
set -eu
build=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: set DISPLAY (or run under xvfb-run) to see the window."
    exit 1
fi
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
if [ -n "${WINEPREFIX:-}" ]; then
    # The user's own prefix: its hosts file is the one to edit, never replaced by the sample.
    prefix=$WINEPREFIX
else
    prefix="$(cd "$build" && pwd)/wine-prefix"
    [ -f "$prefix/.plomrik-prefix-ready" ] ||
        sh "$(dirname "$0")/../tests/MakeWinePrefix.sh" "$wine" "$wineserver" "$prefix"
    if [ ! -f "$prefix/.plomrik-sample-hosts" ]; then
        cp "$(dirname "$0")/sample-hosts" "$prefix/drive_c/windows/system32/drivers/etc/hosts"
        touch "$prefix/.plomrik-sample-hosts"
    fi
fi
hosts="$prefix/drive_c/windows/system32/drivers/etc/hosts"
printf '%s\n' "Editing C:\\Windows\\System32\\drivers\\etc\\hosts of the Wine prefix: $hosts"
WINEPREFIX="$prefix" exec "$wine" "$build/plomrik.exe"
