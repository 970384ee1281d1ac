#!/bin/sh
# Installs the Debian packages of the sets named as arguments, and only those missing:
#   program          building and running the program alone (make, make run, make install, make package)
#   linux            that, and the Linux tests, the package's checks and the format check (make test, make build)
#   windows          linux, and the Windows build and its tests under Wine
#   windows-program  the Windows program alone (make windows-release)
#   fuzz             the fuzz build, which needs neither Qt nor the tests' tools
#   ci               what CI itself uses beside those: sudo, for its run as a user who is not root
# No argument means "linux". Recommended packages are left out: each one needed is named here. Where the
# install brought fonts, the system's font caches are made anew, so that fontconfig finds them up to date for
# every user, not only for root.
set -eu
# The program: the compiler, CMake, Qt Widgets (whose GUI library brings the xcb and offscreen platforms),
# QScintilla, fontconfig's headers (the Qt back end asks it for the editor's face), and Qt's Russian texts and SVG
# plugins, which the program loads at run time (the SVG ones draw the window's icon where the icon theme lacks it);
# the icon's renders and dpkg-buildflags, whose hardening flags every build of the program alone takes.
program="cmake make g++ qt6-base-dev libqscintilla2-qt6-dev libfontconfig-dev qt6-translations-l10n libqt6svg6
    librsvg2-bin dpkg-dev"
# Tests: Qt's private headers, through which the benchmark and the tests make accessibility active as a screen
# reader does; GoogleTest; the locales the tests build with localedef; an X server, xvfb-run's xauth and Xlib for
# the real-window tests; openbox, the window manager that frames the window in the centring test; a font for the
# offscreen platform; btrfs for the real file system tests; for the screen-reader test, a private session bus
# (dbus-run-session, dbus-send), the assistive-technology bus and its registry, the AT-SPI client library for
# Python, and xdotool for the typed key; xcb's headers for the benchmark's round trip to the X server after a
# first frame; strace, which counts the program's execs over a large hosts file; libfuse3 for the tests' FUSE file
# system whose reads end early.
tests="qt6-base-private-dev libgtest-dev locales xvfb xauth libx11-dev libxcb1-dev openbox fonts-dejavu-core
    btrfs-progs dbus-daemon dbus-bin at-spi2-core python3-pyatspi xdotool strace libfuse3-dev"
# The package's test: the desktop entry's and metadata's checks, the man page, file watching and file types,
# the .deb's checks with lintian.
package="desktop-file-utils appstream man-db inotify-tools file lintian"
# The format check of CI.
format="clang-format"
# The fuzz build: clang with libFuzzer and the sanitizer runtimes, and llvm's symbolizer for readable reports;
# apart from the rest, so that the program never needs clang and the fuzz build never needs Qt.
fuzz="cmake make clang-14 libclang-rt-14-dev llvm-14"
# The Windows program: the mingw-w64 cross compilers with posix threads (their binutils' objdump lists a
# program's imports and their strip makes the release), and the icon's renders and icotool for its .ico.
windows_program="cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 librsvg2-bin icoutils"
# Its tests: Wine to run them, GoogleTest's sources, compiled for Windows in that build, and xdotool and setxkbmap
# for the key presses of the program's test under Wine.
windows_tests="wine wine64 googletest xdotool x11-xkb-utils"
ci="sudo"
packages=""
for set in "${@:-linux}"; do
    case "$set" in
        program) packages="$packages $program" ;;
        linux) packages="$packages $program $tests $package $format" ;;
        windows) packages="$packages $program $tests $package $format $windows_program $windows_tests" ;;
        windows-program) packages="$packages $windows_program" ;;
        fuzz) packages="$packages $fuzz" ;;
        ci) packages="$packages $ci" ;;
        *) echo "install-deps.sh: no set of packages is called '$set'" >&2; exit 2 ;;
    esac
done
missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
        *" installed") ;;
        *) case " $missing " in *" $package "*) ;; *) missing="$missing $package" ;; esac ;;
    esac
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo > /dev/null; then
    sudo="sudo"
else
    echo "Installing packages needs root: install sudo and give yourself its rights, or run this once as root." >&2
    exit 1
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
# Fonts installed without fontconfig's trigger (those of the X server's folders) leave the system's cache of their
# folder out of date, and each user's fontconfig would then write a cache of its own into that user's home.
if command -v fc-cache > /dev/null; then
    $sudo fc-cache -s
fi
