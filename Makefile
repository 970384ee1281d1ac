# Set-up, build, run and test in one command each; see README.md.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# CI sets WERROR=ON: warnings fail the build there, not on users' machines.
WERROR ?= OFF
OPTIONS = -DPLOMRIK_BENCH=ON -DPLOMRIK_SCREENSHOT=ON -DPLOMRIK_WERROR=$(WERROR)

.PHONY: run run-windows test deps deps-windows windows configure build bench bench-windows sanitize screenshot install uninstall package fuzz format-check

deps:
	@sh tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(OPTIONS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Both suites: the Linux one, then the Windows one under Wine.
test: deps-windows build windows
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@sh tools/run.sh $(BUILD)

bench: build
	@sh bench/OnDisplay.sh $(BUILD)/plomrik-bench

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPLOMRIK_SANITIZE=ON $(OPTIONS) > /dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The README's screenshot of the window, drawn on the offscreen platform.
screenshot: build
	@$(BUILD)/plomrik-screenshot tools/sample-hosts docs/window.png

# Installs the program under PREFIX (DESTDIR, when set, is put in front), and keeps the list of files for
# uninstall: the install test and cpack write CMake's own list anew.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-by-make.txt

uninstall:
	@xargs rm -fv < $(BUILD)/installed-by-make.txt
	@rmdir --ignore-fail-on-non-empty $$(grep '/doc/plomrik/' $(BUILD)/installed-by-make.txt | sed 's|/[^/]*$$||' | sort -u)

# The Debian package, from a build of the program alone in a folder of its own, with Debian's hardening flags
# (dpkg-buildflags, with immediate binding): $(PACKAGE_BUILD)/plomrik_VERSION_ARCH.deb.
PACKAGE_BUILD ?= build-package
HARDENING = DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DPLOMRIK_WERROR=$(WERROR) \
	  "-DCMAKE_CXX_FLAGS=$$($(HARDENING) dpkg-buildflags --get CPPFLAGS) $$($(HARDENING) dpkg-buildflags --get CXXFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$($(HARDENING) dpkg-buildflags --get LDFLAGS)" > /dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@cd $(PACKAGE_BUILD) && cpack -G DEB > /dev/null
	@ls $(PACKAGE_BUILD)/plomrik_*.deb

# The fuzzers, built with clang in build-fuzz/ without Qt, each run for FUZZ_SECONDS; non-zero exit on any finding.
FUZZ_SECONDS ?= 30
fuzz:
	@sh tools/install-deps.sh fuzz
	@cmake -S . -B build-fuzz -DPLOMRIK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@sh fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The sources in the project's one style (.clang-format); CI fails on any difference.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The Windows build, cross-compiled with mingw-w64 in build-windows/: plomrik.exe and the tests, which `make test`
# runs under Wine.
WINDOWS_BUILD ?= build-windows
deps-windows:
	@sh tools/install-deps.sh windows

windows: deps-windows
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPLOMRIK_BENCH=ON -DPLOMRIK_WERROR=$(WERROR) > /dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The Windows build's load benchmark under Wine, against a bare edit control; apart from `make bench` and the tests,
# as Wine's edit control takes seconds a run.
bench-windows: windows
	@sh tools/bench-windows.sh $(WINDOWS_BUILD)

# plomrik.exe under Wine, editing the hosts file on the C: drive of the Windows tests' prefix.
run-windows: windows
	@sh tools/run-windows.sh $(WINDOWS_BUILD)
