#!/bin/sh
# Installs the Debian packages that building, running, testing and packaging need, and only those missing; with
# the argument "fuzz", those of the fuzz build instead; with "windows", also those of the Windows build and its
# run under Wine, which the Linux program never needs. Recommended packages are left out: each one needed is
# named here.
set -eu
# Build: the compiler, CMake, Qt Widgets (whose GUI library brings the xcb and offscreen platforms), QScintilla,
# fontconfig's headers (the Qt back end asks it for the editor's face), and Qt's Russian texts and SVG plugins,
# which the program loads at run time (the SVG ones draw the window's icon where the icon theme lacks it); Qt's
# private headers, through which the benchmark and the tests make accessibility active as a screen reader does.
build="cmake make g++ qt6-base-dev libqscintilla2-qt6-dev libfontconfig-dev qt6-translations-l10n libqt6svg6 qt6-base-private-dev"
# Tests: GoogleTest; the locales the tests build with localedef; an X server, xvfb-run's xauth and Xlib for the
# real-window tests; openbox, the window manager that frames the window in the centring test; a font for the
# offscreen platform; btrfs for the real file system tests; for the screen-reader test, a private session bus
# (dbus-run-session, dbus-send), the assistive-technology bus and its registry, the AT-SPI client library for
# Python, and xdotool for the typed key; xcb's headers for the benchmark's round trip to the X server after a
# first frame; strace, which counts the program's execs over a large hosts file.
tests="libgtest-dev locales xvfb xauth libx11-dev libxcb1-dev openbox fonts-dejavu-core btrfs-progs dbus-daemon
    dbus-bin at-spi2-core python3-pyatspi xdotool strace"
# Package and its test: the icon's renders, the desktop entry's and metadata's checks, the man page, file
# watching and file types, the .deb tools and lintian.
package="librsvg2-bin desktop-file-utils appstream man-db inotify-tools file dpkg-dev lintian"
# The format check of CI.
format="clang-format"
# The fuzz build: clang with libFuzzer and the sanitizer runtimes, and llvm's symbolizer for readable reports;
# apart from the rest, so that the program never needs clang and the fuzz build never needs Qt.
fuzz="cmake make clang-14 libclang-rt-14-dev llvm-14"
# The Windows build: the mingw-w64 cross compilers with posix threads (their binutils' objdump lists a program's
# imports), Wine to run the tests, GoogleTest's sources, compiled for Windows in that build, icotool for the
# program's icon, and xdotool and setxkbmap for the key presses of the program's test under Wine.
windows="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest icoutils xdotool x11-xkb-utils"
case "${1:-}" in
    fuzz) packages=$fuzz ;;
    windows) packages="$build $tests $package $format $windows" ;;
    *) packages="$build $tests $package $format" ;;
esac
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
