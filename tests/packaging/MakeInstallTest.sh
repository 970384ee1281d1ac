#!/bin/sh
# `make install` and `make uninstall` as a user runs them, into a temporary DESTDIR, from the build of the
# program alone that `make` made: the program installed is stripped and binds immediately, as the package's,
# lintian's override stays out, and uninstall leaves only the folders that were there before, once with the
# usual prefix below folders that exist and once with a prefix of its own.
# Usage: MakeInstallTest.sh SOURCE-FOLDER (run from CI after `make`)
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for prefix in /usr/local /opt/plomrik; do
    root=$work/root
    rm -rf "$root" "$work/record"
    # Folders that a Debian system has before the install, which must outlive the uninstall.
    mkdir -p "$root/usr/local/share/man" "$root/usr/local/bin" "$root/opt"
    (cd "$root" && find . -type d | LC_ALL=C sort) > "$work/before"
    make -s -C "$source" install DESTDIR="$root" PREFIX="$prefix" INSTALLED="$work/record" > "$work/install.log" 2>&1 ||
        { cat "$work/install.log"; fail "make install PREFIX=$prefix"; continue; }
    program=$root$prefix/bin/plomrik
    [ -x "$program" ] || fail "$prefix: no program in bin/"
    [ -z "$(find "$root" -path '*lintian*')" ] || fail "$prefix: lintian's override installed: $(find "$root" -path '*lintian*')"
    sections=$(readelf -S -W "$program" | grep -E '\.(debug_[a-z]+|symtab)' || true)
    [ -z "$sections" ] || fail "$prefix: the program is not stripped: $sections"
    readelf -d "$program" | grep -q 'FLAGS_1.*NOW' || fail "$prefix: the program does not bind immediately"
    [ -f "$root$prefix/share/man/man1/plomrik.1.gz" ] || fail "$prefix: no manual page"
    make -s -C "$source" uninstall INSTALLED="$work/record" > "$work/uninstall.log" 2>&1 ||
        { cat "$work/uninstall.log"; fail "make uninstall PREFIX=$prefix"; continue; }
    (cd "$root" && find . | LC_ALL=C sort) > "$work/after"
    LC_ALL=C diff -u "$work/before" "$work/after" > "$work/left.diff" ||
        fail "$prefix: uninstall left the system otherwise than it was:
$(cat "$work/left.diff")"
done

[ "$failures" -eq 0 ] || exit 1
echo "make install and make uninstall: checked under /usr/local and /opt/plomrik"
