#!/bin/sh
# Builds locales into a folder, for Wine, which takes the user's locale from LANG through the C library, and for
# the Linux suite's locale tests: BuildLocales.sh folder locale...; each locale is a name of the system's locale
# sources, built as name.UTF-8, or source,charmap, a source file built as its file name.charmap. A locale built
# since its source last changed is kept.
set -eu
folder=$1
shift
mkdir -p "$folder"
command -v localedef >/dev/null || { echo "localedef not found; it comes with the Debian package 'locales'" >&2; exit 1; }
for locale in "$@"; do
    case $locale in
    *,*)
        source=${locale%,*}
        charmap=${locale##*,}
        name=$(basename "$source").$charmap
        file=$source
        ;;
    *)
        source=$locale
        charmap=UTF-8
        name=$locale.UTF-8
        file=/usr/share/i18n/locales/$locale
        ;;
    esac
    [ -f "$folder/$name/LC_TIME" ] && [ "$folder/$name/LC_TIME" -nt "$file" ] && continue
    # localedef warns and exits with 1 over gaps it fills itself; whether the result is there is what counts.
    localedef -c -i "$source" -f "$charmap" "$folder/$name" >/dev/null 2>&1 || true
    if [ ! -f "$folder/$name/LC_TIME" ]; then
        echo "localedef could not build $name" >&2
        exit 1
    fi
done
