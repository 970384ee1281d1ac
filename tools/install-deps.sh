#!/bin/sh
# Installs the Debian packages that building, running and testing need, and only those missing.
set -eu
packages="cmake make g++ qt6-base-dev qt6-translations-l10n libqscintilla2-qt6-dev libgtest-dev locales xvfb libx11-dev fonts-dejavu-core btrfs-progs librsvg2-bin desktop-file-utils appstream man-db inotify-tools file dpkg-dev lintian clang-format"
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
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
