#!/bin/sh
# Makes the Wine prefix that the Windows tests run in, and starts its server: wine wineserver prefix
# [windowed-program.exe...]. A prefix that an earlier run finished is kept; one that a run left half made is made
# anew.
set -eu
wine=$1
wineserver=$2
prefix=$3
shift 3
export WINEPREFIX="$prefix"
if [ ! -f "$prefix/.plomrik-prefix-ready" ]; then
    rm -rf "$prefix"
    "$wine" wineboot -i
    # The server writes the registry out when it ends; the prefix is whole only then.
    "$wineserver" -w
    touch "$prefix/.plomrik-prefix-ready"
fi
# One server and one set of Wine's own services for the whole suite, rather than a start of both (seconds) for
# every test program. It stays for half a minute after the last program, unless the suite's end stops it first.
# It has a session of its own, as CTest ends what is left of a test's process group when the test ends. A server
# that still runs for the prefix refuses a second one, and serves the suite just as well.
setsid "$wineserver" -p30 </dev/null >/dev/null 2>&1 || true
# The windows of the test programs named are left to Wine rather than to a window manager: with none on the test
# display, Wine would wait two seconds for one to act on every window that is hidden or activated. plomrik.exe's
# windows stay as a user's.
settings="$prefix/drive_c/plomrik-test-settings.reg"
for program in "$@"; do
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver]\n"Managed"="N"\n\n' "$program"
done | { printf 'REGEDIT4\n\n'; cat; } >"$settings"
"$wine" regedit /s 'C:\plomrik-test-settings.reg' </dev/null >/dev/null 2>&1
rm -f "$settings"
# The first program of a session starts Wine's own services, which live as long as the server; started here, in
# the server's session, they are not ended with the first test.
setsid "$wine" wineboot </dev/null >/dev/null 2>&1
