#!/bin/sh
# Fails unless every DLL that the Windows program imports is one that Windows itself ships: objdump program.
set -eu
objdump=$1
program=$2
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports found in $program" >&2; exit 1; }
status=0
for dll in $imports; do
    case $(echo "$dll" | tr 'A-Z' 'a-z') in
        kernel32.dll | msvcrt.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | comdlg32.dll | \
            comctl32.dll | ws2_32.dll | bcrypt.dll | ntdll.dll | version.dll | oleacc.dll | oleaut32.dll) echo "imports $dll" ;;
        *) echo "imports $dll, which Windows does not ship" >&2; status=1 ;;
    esac
done
exit $status
