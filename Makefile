# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# Korvalen: the two everyday commands are `make run` and `make test`. Each build is configured
# and tested by a preset of CMakePresets.json (`cmake --list-presets`): dev, asan, fuzz and
# windows-cross; `ctest --preset quick` runs the tests but the e2e and package ones.
BUILD   ?= build
JOBS    ?= $(shell nproc)
# More cache variables for the dev build, such as -DKORVALEN_DEBIAN_FLAGS=OFF.
CMAKE_FLAGS ?=
# Every build's time stamps (in the Qt resources, the Windows programs' headers, the files of
# the downloads) are the date of the latest entry of debian/changelog, so that the same source
# gives the same bytes wherever and whenever it is built.
export SOURCE_DATE_EPOCH ?= $(shell dpkg-parsechangelog -l debian/changelog -STimestamp)

.PHONY: all setup configure build run test test-asan bench fuzz format clean package windows \
	test-windows reproducible dist

all: build

setup:
	@scripts/setup

configure: setup
	@cmake --preset dev -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/korvalen/korvalen

test: build
	@ctest --preset dev --test-dir $(BUILD) -j $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer (the runs of the real program
# under Xvfb are left to `make test`; the widget tests drive the same code here).
test-asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# The Windows build in build-windows/, cross-built with mingw-w64 against a Qt that
# scripts/build-qt-windows builds once into the cache, with the word forms from a libhunspell
# that scripts/build-hunspell-windows builds once into it too; its tests run under wine64. It ends
# with the downloads: korvalen-<version>-win64.zip (the portable folder) and the installer
# korvalen-<version>-setup.exe.
WINDOWS_BUILD ?= build-windows
# What `make windows` builds: everything, or only the downloads (windows_package).
WINDOWS_TARGET ?= all

# The preset windows-cross holds what does not change; the folders of the Qt and the libhunspell
# are known only once the two scripts have run, and are passed here. A build folder configured
# against another Qt (the cache's folder name follows the Qt build's options) is configured
# afresh, since CMake keeps the Qt it found first.
windows:
	@scripts/setup-windows
	@qt=$$(scripts/build-qt-windows | tail -n 1) && \
	hunspell=$$(scripts/build-hunspell-windows | tail -n 1) && \
	fresh=--fresh && \
	if grep -qxF "Qt6Core_DIR:PATH=$$qt/lib/cmake/Qt6Core" $(WINDOWS_BUILD)/CMakeCache.txt \
		2>/dev/null; then fresh=; fi && \
	cmake $$fresh --preset windows-cross -B $(WINDOWS_BUILD) \
		-DCMAKE_PREFIX_PATH=$$qt -DKORVALEN_HUNSPELL_PREFIX=$$hunspell \
		-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
		"-DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/wine-run;$$qt/bin" \
		-DKORVALEN_LINUX_KVX=$(CURDIR)/$(BUILD)/korvalen/korvalen-kvx >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target $(WINDOWS_TARGET)

# The unit tests under wine64, and the ZIP and the installer end to end under wine64 and Xvfb
# (which writes and reads its databases with the Linux build's korvalen-kvx).
test-windows: build windows
	@ctest --preset windows-cross --test-dir $(WINDOWS_BUILD) -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS (default 60) with ASan and UBSan; see scripts/fuzz.
fuzz: setup
	@scripts/fuzz

# The Debian package, built from a copy of the source by dpkg-buildpackage as a packager builds
# it: $(BUILD)/package/korvalen_<version>_<arch>.deb and korvalen-dbgsym; see README,
# "Installing". The tests the package build runs are left to `make test` (nocheck).
package: setup
	@DEB_BUILD_OPTIONS="nocheck $(DEB_BUILD_OPTIONS)" scripts/build-deb $(BUILD)/package

# The upstream tarball of the Debian source package, from the committed tree (git archive, without
# debian/), the same bytes for the same tree: $(DIST_DIR)/korvalen_<version>.orig.tar.xz, by
# default in the folder above the checkout, where `dpkg-buildpackage -us -uc` looks for it.
DIST_DIR ?= ..
dist:
	@scripts/dist $(DIST_DIR)

# Two builds of the package and of the Windows downloads from two clones of HEAD at different
# paths and times, compared byte for byte; see docs/user/manual.md, "Reproducible builds".
reproducible: setup
	@scripts/setup-windows
	@scripts/check-reproducible

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$(basename $$b)"; $$b || exit 1; done

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
