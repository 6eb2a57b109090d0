# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# Korvalen: the two everyday commands are `make run` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_WERROR=ON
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
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/korvalen/korvalen

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer (the runs of the real program
# under Xvfb are left to `make test`; the widget tests drive the same code here).
test-asan: setup
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVALEN_WERROR=ON \
		-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -LE 'e2e|package'

# The Windows build in build-windows/, cross-built with mingw-w64 against a Qt that
# scripts/build-qt-windows builds once into the cache, with the word forms from a libhunspell
# that scripts/build-hunspell-windows builds once into it too; its tests run under wine64. It ends
# with the downloads: korvalen-<version>-win64.zip (the portable folder) and the installer
# korvalen-<version>-setup.exe.
WINDOWS_BUILD ?= build-windows
# What `make windows` builds: everything, or only the downloads (windows_package).
WINDOWS_TARGET ?= all

# A build folder configured against another Qt (the cache's folder name follows the Qt build's
# options) is configured afresh, since CMake keeps the Qt it found first.
windows:
	@scripts/setup-windows
	@qt=$$(scripts/build-qt-windows | tail -n 1) && \
	hunspell=$$(scripts/build-hunspell-windows | tail -n 1) && \
	fresh=--fresh && \
	if grep -qxF "Qt6Core_DIR:PATH=$$qt/lib/cmake/Qt6Core" $(WINDOWS_BUILD)/CMakeCache.txt \
		2>/dev/null; then fresh=; fi && \
	cmake $$fresh -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVALEN_WERROR=ON \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_PREFIX_PATH=$$qt -DQT_HOST_PATH=/usr -DKORVALEN_HUNSPELL_PREFIX=$$hunspell \
		-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
		"-DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/wine-run;$$qt/bin" \
		-DKORVALEN_LINUX_KVX=$(CURDIR)/$(BUILD)/korvalen/korvalen-kvx >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target $(WINDOWS_TARGET)

# The unit tests under wine64, and the ZIP and the installer end to end under wine64 and Xvfb
# (which writes and reads its databases with the Linux build's korvalen-kvx).
test-windows: build windows
	@cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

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
