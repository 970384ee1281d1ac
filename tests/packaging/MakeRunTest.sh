#!/bin/sh
# `make run` without a display stops at once, naming the command that gives one, before it installs or builds
# anything: in a copy of the Makefile and the set-up scripts, it must fail, say xvfb-run, and leave no folder.
# Usage: MakeRunTest.sh SOURCE-FOLDER
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source/Makefile" "$work/"
cp -r "$source/tools" "$work/tools"
ls -A "$work" | LC_ALL=C sort > "$work.before"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY make -C "$work" run > "$work.out" 2>&1 || status=$?
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
[ "$status" -ne 0 ] || fail "make run without a display succeeded"
grep -q 'xvfb-run make run' "$work.out" || fail "make run without a display did not name xvfb-run: $(cat "$work.out")"
ls -A "$work" | LC_ALL=C sort | diff -u "$work.before" - > "$work.diff" ||
    fail "make run without a display made something: $(cat "$work.diff")"
rm -f "$work.before" "$work.out" "$work.diff"
[ "$failures" -eq 0 ] || exit 1
echo "make run without a display: stopped before the set-up"
