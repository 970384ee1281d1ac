#!/bin/sh
# Installs the build in the folder given first under the prefix given second (DESTDIR, when set, is put in front),
# stripped and without what only the Debian package carries. Keeps, in the folder given third, the list of the
# files installed and that of the folders the install made, for tools/uninstall.sh.
# Usage: install.sh BUILD-FOLDER PREFIX RECORD-FOLDER
set -eu
build=$1
prefix=$2
record=$3
target=${DESTDIR:-}$prefix
# The folders are known by comparing those under the nearest folder that exists before and after the install.
top=$target
while [ ! -d "$top" ]; do top=$(dirname "$top"); done
folders() { find "$top" -xdev -type d | LC_ALL=C sort; }
before=$(mktemp)
trap 'rm -f "$before"' EXIT
folders > "$before"
# Every install rule but those of the package's own component ("package": lintian's override).
cmake --install "$build" --prefix "$prefix" --strip --component Unspecified
mkdir -p "$record"
# The build folder's owner may still remove the build folder, lists included, after a run as root.
chown --reference="$build" "$record"
made=$(folders | LC_ALL=C comm -13 "$before" -)
# Folders made by an earlier install into the same place are still the install's own.
{ [ -f "$record/folders" ] && cat "$record/folders"; echo "$made"; } | sed '/^$/d' | LC_ALL=C sort -u \
    > "$record/folders.new"
mv "$record/folders.new" "$record/folders"
sed "s|^|${DESTDIR:-}|" "$build/install_manifest_Unspecified.txt" > "$record/files"
