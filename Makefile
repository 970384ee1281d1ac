# Set-up, build, run and test in one command each; see README.md.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# CI sets WERROR=ON: warnings fail the build there, not on users' machines.
WERROR ?= OFF
OPTIONS = -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPLOMRIK_BENCH=ON -DPLOMRIK_SCREENSHOT=ON -DPLOMRIK_WERROR=$(WERROR)

# `make` alone builds the program alone, as `make run` and `make install` take it; `make build` builds everything that
# `make test` runs.
.DEFAULT_GOAL := program
.PHONY: program run run-windows test deps deps-windows windows windows-release build bench bench-windows sanitize \
        screenshot install uninstall package fuzz format-check FORCE

# The packages are checked once, and again only when the list of them changes: a stamp per set of
# tools/install-deps.sh, in a folder of its own beside the build folders.
DEPS = build-deps
$(DEPS)/%: tools/install-deps.sh
	@sh tools/install-deps.sh $*
	@mkdir -p $(DEPS) && touch $@
deps: $(DEPS)/linux
deps-windows: $(DEPS)/windows

# A build folder is configured when it has no cache yet or when the options given for it change; after that,
# CMake configures again by itself when a CMakeLists.txt changes. configure(folder, options, deps set) writes the
# rules: the folder's options are kept in make-options, rewritten only when they differ, and make-configured says
# when they were last given to CMake (the cache itself is CMake's: a newer cache would make it configure again). A
# configure that fails forgets the options, so that the next make tries again.
define configure
$(1)/make-options: FORCE
	@mkdir -p $(1)
	@echo '$(2)' | cmp -s - $$@ || echo '$(2)' > $$@
$(1)/make-configured: $(1)/make-options $(if $(wildcard $(1)/CMakeCache.txt),,FORCE) | $(DEPS)/$(3)
	@cmake -S . -B $(1) $(2) > /dev/null || { rm -f $(1)/make-options; exit 1; }
	@touch $$@
endef

# The program alone, without the tests, in a folder of its own, with Debian's hardening flags (dpkg-buildflags, with
# immediate binding): what `make run` starts, `make install` installs stripped and `make package` packs. The flags
# are asked for by the configure's shell, once the deps have brought dpkg-buildflags.
HARDENING = DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
BUILD_FLAGS = $$$$($(HARDENING) dpkg-buildflags --get $(1))
RELEASE_BUILD ?= build-release
RELEASE_OPTIONS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DPLOMRIK_WERROR=$(WERROR) \
  "-DCMAKE_CXX_FLAGS=$(call BUILD_FLAGS,CPPFLAGS) $(call BUILD_FLAGS,CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(call BUILD_FLAGS,LDFLAGS)"
WINDOWS_BUILD ?= build-windows
WINDOWS_OPTIONS = -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
  -DPLOMRIK_BENCH=ON -DPLOMRIK_WERROR=$(WERROR)
# plomrik.exe alone, optimised, for Windows users: stripped and packed by `make windows-release`.
WINDOWS_RELEASE_BUILD ?= build-windows-release
WINDOWS_RELEASE_OPTIONS = -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DPLOMRIK_WERROR=$(WERROR)

$(eval $(call configure,$(BUILD),$(OPTIONS),linux))
$(eval $(call configure,build-sanitize,-DCMAKE_BUILD_TYPE=Debug -DPLOMRIK_SANITIZE=ON $(OPTIONS),linux))
$(eval $(call configure,$(RELEASE_BUILD),$(RELEASE_OPTIONS),program))
$(eval $(call configure,build-fuzz,-DPLOMRIK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo,fuzz))
$(eval $(call configure,$(WINDOWS_BUILD),$(WINDOWS_OPTIONS),windows))
$(eval $(call configure,$(WINDOWS_RELEASE_BUILD),$(WINDOWS_RELEASE_OPTIONS),windows-program))

program: $(RELEASE_BUILD)/make-configured
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

build: $(BUILD)/make-configured
	@cmake --build $(BUILD) -j $(JOBS)

# Both suites: the Linux one, then the Windows one under Wine.
test: build windows
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

# Without a display it stops before anything is installed or built.
run:
	@sh tools/run.sh --check
	@$(MAKE) --no-print-directory program
	@sh tools/run.sh $(RELEASE_BUILD)

bench: build
	@sh bench/OnDisplay.sh $(BUILD)/plomrik-bench

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: build-sanitize/make-configured
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The README's screenshot of the window, drawn on the offscreen platform.
screenshot: build
	@$(BUILD)/plomrik-screenshot tools/sample-hosts docs/window.png

# Installs what `make` built under PREFIX (DESTDIR, when set, is put in front), stripped, building nothing: run as
# root, a build would leave root's files in the build folder. It keeps the lists of the files and of the folders
# that it made in INSTALLED, for uninstall, which removes those files and those of the folders that are empty again.
INSTALLED ?= $(RELEASE_BUILD)/installed-by-make
install:
	@[ -x $(RELEASE_BUILD)/plomrik ] && [ -f $(RELEASE_BUILD)/cmake_install.cmake ] || \
	  { echo "Nothing is built in $(RELEASE_BUILD)/ to install: run 'make' first, as yourself, then 'sudo make install'." >&2; \
	    exit 1; }
	@sh tools/install.sh $(RELEASE_BUILD) $(PREFIX) $(INSTALLED)

uninstall:
	@sh tools/uninstall.sh $(INSTALLED)

# The Debian package, from the build of the program alone: $(RELEASE_BUILD)/plomrik_VERSION_ARCH.deb.
package: program
	@cd $(RELEASE_BUILD) && cpack -G DEB > /dev/null
	@ls $(RELEASE_BUILD)/plomrik_*.deb

# The fuzzers, built with clang in build-fuzz/ without Qt, each run for FUZZ_SECONDS; non-zero exit on any finding.
FUZZ_SECONDS ?= 30
fuzz: build-fuzz/make-configured
	@cmake --build build-fuzz -j $(JOBS)
	@sh fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The sources in the project's one style (.clang-format); CI fails on any difference.
format-check: $(DEPS)/linux
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The Windows build, cross-compiled with mingw-w64 in build-windows/: plomrik.exe and the tests, which `make test`
# runs under Wine.
windows: $(WINDOWS_BUILD)/make-configured
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The Windows build's load benchmark under Wine, against a bare edit control; apart from `make bench` and the tests,
# as Wine's edit control takes seconds a run.
bench-windows: windows
	@sh tools/bench-windows.sh $(WINDOWS_BUILD)

# plomrik.exe alone for Windows users, in $(WINDOWS_RELEASE_BUILD)/: stripped, and packed in a zip with the licence
# and a short note, its SHA-256 beside it.
windows-release: $(WINDOWS_RELEASE_BUILD)/make-configured
	@cmake --build $(WINDOWS_RELEASE_BUILD) -j $(JOBS) --target plomrik
	@sh tools/windows-release.sh $(WINDOWS_RELEASE_BUILD)

# plomrik.exe under Wine, editing the hosts file on the C: drive of the Windows tests' prefix.
run-windows: windows
	@sh tools/run-windows.sh $(WINDOWS_BUILD)
