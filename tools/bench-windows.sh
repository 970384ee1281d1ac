#!/bin/sh
# Runs the load benchmark of the Windows build folder given as the first argument under Wine, in the prefix of the
# Windows tests (made first when it is not there), on the user's display, or on an Xvfb of its own without one.
set -eu
build=$1
prefix="$(cd "$build" && pwd)/wine-prefix"
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Made as the tests make it, without a display, so that both find the same prefix.
[ -f "$prefix/.plomrik-prefix-ready" ] ||
    env -u DISPLAY -u WAYLAND_DISPLAY sh "$(dirname "$0")/../tests/MakeWinePrefix.sh" "$wine" "$wineserver" "$prefix"
if [ -n "${DISPLAY:-}" ]; then
    export PLOMRIK_WINE_DISPLAY="$DISPLAY"
fi
exec sh "$(dirname "$0")/../tests/RunOnDisplay.sh" "$wineserver" "$wine" "$build/plomrik-bench.exe"
