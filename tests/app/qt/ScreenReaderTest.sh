#!/bin/sh
# The program as a screen reader meets it: a private session bus with the assistive-technology bus on it,
# accessibility enabled before the program starts, an X server, and a client over AT-SPI that reads the editor and
# types into it. ScreenReaderTest.sh program client.py [late]; with "late", the program starts before accessibility
# is enabled, with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as docs/window.md tells a user whose reader comes later. Exits 77
# (skipped), with the reason, only when the buses cannot start.
set -u
. "$(dirname "$0")/../../Xvfb.sh"
program=$1
client=$2
late=${3:-}
launcher=/usr/libexec/at-spi-bus-launcher
skip() {
    echo "skipped: $*"
    exit 77
}
[ -x "$launcher" ] || skip "no $launcher (package at-spi2-core)"
command -v dbus-run-session >/dev/null || skip "no dbus-run-session (package dbus-daemon)"
if [ "${PLOMRIK_IN_SESSION:-}" != 1 ]; then
    # The assistive-technology bus keeps its socket in XDG_RUNTIME_DIR, or in the user's home where that is unset,
    # and the session bus starts it with its own environment: a folder of this run's own, given before the session
    # starts, so that two runs at once never take each other's bus.
    runtime=$(mktemp -d)
    XDG_RUNTIME_DIR=$runtime PLOMRIK_IN_SESSION=1 dbus-run-session -- sh "$0" "$@"
    status=$?
    rm -rf "$runtime"
    exit "$status"
fi
work=$(mktemp -d)
pids=""
finish() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    StopXvfb
    rm -rf "$work"
}
trap finish EXIT
# The program's own bus clients may not outlive the session's.
StartXvfb "$work" || exit 1
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids="$pids $!"
tries=100
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || skip "the assistive-technology bus did not start: $(cat "$work/launcher.log")"
    sleep 0.1
done
# A window's title reaches the X server in the program's locale's encoding: the clients find the dialogs by their
# Cyrillic titles, which a locale without UTF-8 (a login shell with no LANG) cannot spell.
case "$(locale charmap 2>/dev/null)" in
UTF-8) ;;
*) export LC_CTYPE=C.UTF-8 ;;
esac
drive="$work/drive"
mkdir -p "$drive/Windows/System32/drivers/etc"
printf '127.0.0.1 localhost\r\n# \312\356\354\354\345\355\362\340\360\350\351\r\n' >"$drive/Windows/System32/drivers/etc/hosts"
start() {
    SystemDrive="$drive" QT_QPA_PLATFORM=xcb "$@" "$program" >"$work/program.log" 2>&1 &
    pids="$pids $!"
}
# What a desktop does when the user turns the screen reader on (value true) or off.
status() {
    for property in IsEnabled ScreenReaderEnabled; do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
            string:org.a11y.Status string:$property variant:boolean:$1 >/dev/null ||
            skip "the assistive-technology bus refused $property"
    done
}
if [ "$late" = late ]; then
    # The launcher's own start may have it on already.
    status false
    start env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    # Running, its window shown, before accessibility is enabled.
    timeout 60 xdotool search --sync --onlyvisible --class plomrik >/dev/null ||
        { echo "the program's window did not appear"; cat "$work/program.log"; exit 1; }
fi
status true
[ "$late" = late ] || start env
/usr/bin/python3 "$client" "$drive/Windows/System32/drivers/etc/hosts"
status=$?
[ "$status" -eq 0 ] || cat "$work/program.log"
exit "$status"
