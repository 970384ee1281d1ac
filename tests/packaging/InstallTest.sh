#!/bin/sh
# Installs the build into a temporary DESTDIR and checks what landed as a desktop, a packager and a user would
# see it: the entry and metadata validate, the icon exists at every size, the manual page renders, and the
# installed program, started by the entry's Exec line, opens the hosts file.
# Usage: InstallTest.sh BUILD-FOLDER VERSION FILE-LIST
# FILE-LIST receives the installed files relative to the prefix, which CI compares with the package's contents.
set -eu
build=$1
version=$2
list=$3

work=$(mktemp -d)
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

root=$work/root
prefix=/usr
DESTDIR=$root cmake --install "$build" --prefix "$prefix" > "$work/install.log" || {
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
}
usr=$root$prefix

outside=$(cd "$root" && find . ! -type d ! -path "./${prefix#/}/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
(cd "$usr" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) > "$list"

# The id is the desktop entry's name; everything else is named after it.
entries=$(cd "$usr/share/applications" 2>/dev/null && ls)
case "$entries" in
    *[[:space:]]*) echo "FAIL: more than one desktop entry: $entries"; exit 1 ;;
    ?*.?*.?*.desktop) id=${entries%.desktop} ;;
    *) echo "FAIL: expected one desktop entry with a reverse-DNS id, found: $entries"; exit 1 ;;
esac
sizes="16 32 48 64 128 256"

expected="bin/plomrik
share/applications/$id.desktop
share/metainfo/$id.metainfo.xml
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/plomrik.1.gz
share/lintian/overrides/plomrik
share/doc/plomrik/copyright
share/doc/plomrik/changelog.gz"
for size in $sizes; do
    expected="$expected
share/icons/hicolor/${size}x$size/apps/$id.png"
done
echo "$expected" | LC_ALL=C sort > "$work/expected"
LC_ALL=C diff -u "$work/expected" "$list" > "$work/files.diff" || fail "installed files differ from the expected ones:
$(cat "$work/files.diff")"

# Desktop entry: valid without a single remark, named icon and a command that the prefix provides.
entry=$usr/share/applications/$id.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Icon)" = "$id" ] || fail "Icon is '$(value Icon)', not the id $id"
command=$(value Exec)
[ "$command" = plomrik ] || fail "Exec is '$command', not the bare program name"
[ -n "$(value 'Comment\[ru\]')" ] && [ -n "$(value Comment)" ] || fail "the entry lacks a Russian or an English comment"

# AppStream metadata: no error or warning, the entry as its launchable, the project's version as its release.
metainfo=$usr/share/metainfo/$id.metainfo.xml
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
echo "$report" | grep -E '^[EW]:' && fail "appstreamcli validate reports errors or warnings"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"

# Icons: an SVG and a PNG of each size, drawn at that size.
file -b "$usr/share/icons/hicolor/scalable/apps/$id.svg" | grep -q SVG || fail "the scalable icon is not an SVG"
for size in $sizes; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/$id.png
    kind=$(file -b "$icon" 2>&1)
    case "$kind" in
        "PNG image data, $size x $size,"*) ;;
        *) fail "$icon: $kind" ;;
    esac
done

# Compressed as Debian asks (gzip -9n: no name, no time stamp), and the page renders without a warning.
for packed in "$usr/share/man/man1/plomrik.1.gz" "$usr/share/doc/plomrik/changelog.gz"; do
    header=$(od -A n -t u1 -N 8 "$packed" | tr -s ' ')
    [ "$header" = " 31 139 8 0 0 0 0 0" ] || fail "$packed: gzip header with a name or time stamp:$header"
done
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$usr/share/man/man1/plomrik.1.gz" 2> "$work/man.err") ||
    fail "man -l failed"
[ ! -s "$work/man.err" ] || fail "man -l warns: $(cat "$work/man.err")"
for text in "plomrik - edit the hosts file" SystemDrive environment.d "EXIT STATUS" "Plomrik $version"; do
    echo "$page" | grep -q -- "$text" || fail "the manual page lacks '$text'"
done
gzip -dc "$usr/share/doc/plomrik/changelog.gz" | head -n 1 | grep -q "^plomrik ($version) " ||
    fail "the changelog's latest entry is not $version"

# The installed program, started as the menu starts it, opens the hosts file of a temporary drive.
drive=$work/drive
mkdir -p "$drive/Windows/System32/drivers/etc"
hosts=$drive/Windows/System32/drivers/etc/hosts
printf '127.0.0.1 localhost\r\n' > "$hosts"
cp "$hosts" "$work/hosts.before"
inotifywait -e open -t 10 "$hosts" > "$work/inotify.out" 2> "$work/inotify.err" &
watcher=$!
until grep -q "Watches established" "$work/inotify.err"; do
    kill -0 "$watcher" 2>/dev/null || break
    sleep 0.05
done
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$usr/bin:$PATH" QT_QPA_PLATFORM=offscreen SystemDrive="$drive" \
    $command > "$work/program.log" 2>&1 &
program=$!
if wait "$watcher"; then
    kill -0 "$program" 2>/dev/null || fail "the program ended right after opening the hosts file"
else
    fail "the installed program did not open $hosts within 10 s: $(cat "$work/inotify.err" "$work/program.log")"
fi
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null || true
program=""
cmp -s "$hosts" "$work/hosts.before" || fail "starting the program changed the hosts file"

[ "$failures" -eq 0 ] || exit 1
echo "Installed and checked: $(wc -l < "$list") files"
