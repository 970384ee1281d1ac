#!/bin/sh
# Removes what tools/install.sh installed, by the lists it kept in the folder given: the files, then those of
# the folders it made that are empty again, the deepest first.
# Usage: uninstall.sh RECORD-FOLDER
set -eu
record=$1
[ -f "$record/files" ] || { echo "Nothing was installed by 'make install' from here: $record/files is missing." >&2; exit 1; }
tr '\n' '\0' < "$record/files" | xargs -0 rm -fv
if [ -f "$record/folders" ]; then
    LC_ALL=C sort -r "$record/folders" | while IFS= read -r folder; do
        if [ -d "$folder" ]; then rmdir -v --ignore-fail-on-non-empty "$folder"; fi
    done
fi
rm -f "$record/files" "$record/folders"
