# The one way the tests' scripts start an X server of their own, sourced: . tests/Xvfb.sh, then
# StartXvfb folder. It starts a virtual server of 1024 x 768 with no window manager, waits until it takes
# connections, and exports DISPLAY naming it; XVFB_PID is the server's process, for the caller to stop at its end
# (StopXvfb). folder is a scratch folder of the caller's, for the pipe on which the server tells its number. Fails,
# with the reason on standard error, when the server cannot start.
StartXvfb() {
    mkfifo "$1/xvfb-display" || return 1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/xvfb-display" 2>/dev/null &
    XVFB_PID=$!
    # The server writes its display's number once it takes connections; the pipe ends without one when it cannot
    # start.
    xvfbNumber=""
    read -r xvfbNumber <"$1/xvfb-display"
    [ -n "$xvfbNumber" ] || { echo "Xvfb did not start; it comes with the package xvfb" >&2; return 1; }
    DISPLAY=":$xvfbNumber"
    export DISPLAY
}

# Stops the server that StartXvfb started, if any, and waits for it to end.
StopXvfb() {
    [ -n "${XVFB_PID:-}" ] || return 0
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
}
