#!/bin/sh
# The real plomrik.exe under Wine on an X display, used as a user uses it: with a hosts file of LF line ends in the
# prefix's C:\Windows\System32\drivers\etc\hosts, Alt with "С" pressed through XTest on a Russian keyboard layout,
# and Alt with C, the key that carries С, on a US one, must each save it with CR LF line ends, and closing the window
# with Alt+F4 must end the process with exit code 0.
#   SaveByKeyUnderWine.sh wine wineserver program prefix
# PLOMRIK_WINE_DISPLAY names an X display to use; without it the test starts an Xvfb of its own, as the test
# changes the display's keyboard layout.
set -u
. "$(dirname "$0")/../../Xvfb.sh"
wine=$1
wineserver=$2
program=$3
prefix=$4
work=$(mktemp -d)
pid=""
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    # The prefix's next programs get a server of their own, whose desktop knows no display that is about to go.
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
    StopXvfb
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# Waits for a condition, checked every tenth of a second, for a minute at most (or the tenths given second).
await() {
    tries=${2:-600}
    while ! eval "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Whether a process has ended: gone, or a zombie that waits for wait.
ended() {
    ! grep -qs '^State:[[:space:]]*[^Z]' "/proc/$1/status"
}

if [ -n "${PLOMRIK_WINE_DISPLAY:-}" ]; then
    DISPLAY=$PLOMRIK_WINE_DISPLAY
else
    StartXvfb "$work" || fail "no X display for the test"
fi
export DISPLAY
# Wine's desktop process, which every window of the prefix goes through, takes the display of the server's first
# program; the suite's server started with none, so this test starts one of its own with the display.
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null

hosts="$prefix/drive_c/windows/system32/drivers/etc/hosts"
# Each row: the keyboard layout and the key pressed with Alt, the hosts file as written before the run, and as the
# save must leave it (printf's escapes; the Cyrillic comment is "Проверка" in Windows-1251).
before='127.0.0.1 localhost\n# \317\360\356\342\345\360\352\340\n::1 localhost\n'
after='127.0.0.1 localhost\r\n# \317\360\356\342\345\360\352\340\r\n::1 localhost\r\n'
rows="ru|Cyrillic_es|$before|$after
us|c|$before|$after"
while IFS='|' read -r layout key before after; do
    # Wine reads the keyboard layout when its desktop process starts, with the program.
    setxkbmap -layout "$layout" || fail "setxkbmap could not set the layout $layout"
    printf "$before" >"$hosts"
    printf "$after" >"$work/expected"
    "$wine" "$program" &
    pid=$!
    await 'xdotool search --onlyvisible --name "^Plomrik$" >"$work/window" 2>/dev/null' || fail "the window never showed"
    window=$(head -n 1 "$work/window")
    await 'xdotool windowfocus --sync "$window" 2>/dev/null' || fail "the window never took the focus"
    # Through XTest, to the window that has the focus, as a keyboard gives it. A window that X has given the focus
    # may not take keys yet while Wine is still activating it: the press is made again, as a user would, until
    # the file is saved (a second save writes the same bytes).
    presses=12
    while :; do
        xdotool key "alt+$key"
        presses=$((presses - 1))
        await 'cmp -s "$hosts" "$work/expected"' 50 && break
        [ "$presses" -gt 0 ] || break
    done
    cmp -s "$hosts" "$work/expected" || {
        od -c "$hosts" >&2
        fail "Alt+$key on the $layout layout did not save the hosts file with CR LF line ends"
    }
    presses=12
    while :; do
        xdotool key alt+F4
        presses=$((presses - 1))
        await 'ended "$pid"' 50 && break
        [ "$presses" -gt 0 ] || fail "Alt+F4 did not close the window"
    done
    wait "$pid"
    status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "the program ended with exit code $status after its window was closed"
    echo "saved with CR LF through Alt+$key on the $layout layout, exit code 0 after Alt+F4"
done <<ROWS
$rows
ROWS
