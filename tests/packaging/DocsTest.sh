#!/bin/sh
# The documents say what the program and the build do: every `make TARGET` they name is a target of the
# Makefile, every link between them leads to a file and heading that exist, the failure messages are quoted as the
# program posts them, and the manual page names each lock and attribute source that docs/files.md states.
# Usage: DocsTest.sh SOURCE-FOLDER
set -eu
source=$1
cd "$source"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
documents="README.md $(ls docs/*.md tests/README.md bench/README.md fuzz/README.md 2>/dev/null)"
page=packaging/plomrik.1.in

# make's targets, as the Makefile defines them (its pattern rules and variables aside).
targets=$(sed -n 's/^\([a-z][a-z-]*\):.*/\1/p' Makefile | sort -u)
for document in $documents $page; do
    # In code spans, and in indented command lines less their comments.
    named=$({ grep -o '`make [a-z][a-z-]*' "$document"; grep '^    ' "$document" | sed 's/#.*//' |
        grep -o '\(^\|[ &;]\)make [a-z][a-z-]*'; } | sed 's/.*make //' | sort -u)
    for target in $named; do
        echo "$targets" | grep -qx "$target" || fail "$document names 'make $target', which the Makefile lacks"
    done
done

# A heading's anchor as the renderers make it: lower case, punctuation dropped, spaces made hyphens.
anchors() { sed -n 's/^#\{1,6\} //p' "$1" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'; }
for document in $documents; do
    folder=$(dirname "$document")
    # Links of the form [text](file#heading) to files of the sources, code blocks aside.
    links=$(grep -v '^    ' "$document" | grep -o '](\([^)#:, ]*\)\(#[^)]*\)\?)' | sed 's/^](//; s/)$//' | sort -u)
    for link in $links; do
        file=${link%%#*}
        case "$link" in *'#'*) anchor=${link#*#} ;; *) anchor="" ;; esac
        [ -e "$folder/$file" ] || { fail "$document links to $file, which does not exist"; continue; }
        if [ -n "$anchor" ]; then
            anchors "$folder/$file" | grep -qx -- "$anchor" || fail "$document links to $link: no such heading"
        fi
    done
done

# The two failure messages, quoted exactly as the program posts them.
for message in "Ошибка отрытия файла!" "Ошибка сохранения, проверьте атрибуты файла"; do
    grep -qF "u8\"$message\"" document/StatusMessages.cpp || fail "the program no longer posts \"$message\""
    grep -qF "\"$message\"" docs/messages.md || fail "docs/messages.md does not quote \"$message\""
done

# What docs/files.md says the locks and the Windows attributes are, the manual page names too.
for term in F_OFD_SETLK flock read-only hidden system; do
    if grep -q -- "$term" docs/files.md; then
        grep -q -- "$term" "$page" || fail "the manual page does not name '$term', which docs/files.md states"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "Documents checked: $(echo $documents | wc -w) and the manual page"
