#!/bin/sh
# Makes the Windows release from the build folder given: plomrik.exe stripped of its symbols, and
# plomrik-VERSION-windows-x86_64.zip holding it with the licence and a short note, its SHA-256 beside it in
# the format that sha256sum -c reads.
# Usage: windows-release.sh BUILD-FOLDER
set -eu
build=$1
source=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=plomrik-$version-windows-x86_64
out=$build/release
rm -rf "$out"
mkdir -p "$out/$name"
x86_64-w64-mingw32-strip -o "$out/$name/plomrik.exe" "$build/plomrik.exe"
exe_sha256=$(sha256sum "$out/$name/plomrik.exe" | cut -d ' ' -f 1)
# Windows' own Notepad and the zip's readers expect CR LF in a text file.
sed -e "s/@VERSION@/$version/g" -e "s/@EXE_SHA256@/$exe_sha256/" -e 's/$/\r/' \
    "$source/packaging/windows/README.txt" > "$out/$name/README.txt"
sed 's/$/\r/' "$source/LICENSE" > "$out/$name/LICENSE.txt"
# One time stamp for every entry, the release date's, so that the same sources give the same zip.
date=$(sed -n 's/^set(PLOMRIK_RELEASE_DATE \(.*\))$/\1/p' "$source/packaging/CMakeLists.txt")
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip --mtime="$date 00:00:00 UTC" \
    "$name/plomrik.exe" "$name/README.txt" "$name/LICENSE.txt")
(cd "$out" && sha256sum "$name.zip" > "$name.zip.sha256")
echo "$out/$name.zip"
echo "$out/$name.zip.sha256: $(cut -d ' ' -f 1 "$out/$name.zip.sha256")"
ls -l "$out/$name/plomrik.exe" | awk '{ print "plomrik.exe: " $5 " bytes, SHA-256 '"$exe_sha256"'" }'
