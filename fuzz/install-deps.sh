#!/bin/sh
# Installs the Debian packages that the fuzz build needs, and only those missing: clang with libFuzzer and the
# sanitizer runtimes, and llvm's symbolizer for readable reports. Kept apart from tools/install-deps.sh, so that
# building, running and testing the program never need clang, and the fuzz build never needs Qt.
set -eu
packages="cmake make clang-14 libclang-rt-14-dev llvm-14"
missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
        *" installed") ;;
        *) missing="$missing $package" ;;
    esac
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
