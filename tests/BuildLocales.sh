#!/bin/sh
# Builds UTF-8 locales into a folder for Wine, which takes the user's locale from LANG through the C library:
# BuildLocales.sh folder name...; locales already built are kept.
set -eu
folder=$1
shift
mkdir -p "$folder"
for name in "$@"; do
    [ -f "$folder/$name.UTF-8/LC_TIME" ] && continue
    # localedef warns and exits with 1 over gaps it fills itself; whether the result is there is what counts.
    localedef -c -i "$name" -f UTF-8 "$folder/$name.UTF-8" >/dev/null 2>&1 || true
    if [ ! -f "$folder/$name.UTF-8/LC_TIME" ]; then
        echo "localedef could not build $name.UTF-8" >&2
        exit 1
    fi
done
