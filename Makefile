# The two commands of the README, and the steps they are made of.
#   make run         install what playing needs, build the game, and play
#   make test        install what testing needs, build everything, and run every test, then
#                    the unit tests once more under the address and undefined-behaviour
#                    sanitizers
#   make test-clang  build with clang and run the unit tests (CI runs it too)
#   make bench       build and run the benchmarks (by hand only: they measure, never judge)
#   make package     build the Debian package build/tileslide_<version>_amd64.deb
#   make test-package  build the package again from a clone elsewhere and compare the bytes,
#                    check it with lintian and hardening-check, and install, play and purge
#                    it on a fresh Debian of the host's suite (as root)

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
CLANG_DIR ?= build-clang
PACKAGE_DIR ?= $(BUILD_DIR)/package
# Warnings are errors in CI, where CI is set.
WERROR ?= $(if $(CI),ON,OFF)
# ON: a missing test tool is an error, at configure time and when the tests run (CI sets it).
REQUIRE_ALL_TESTS ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CONFIGURE = cmake -S . -G Ninja -DTILESLIDE_WARNINGS_AS_ERRORS=$(WERROR) \
	-DTILESLIDE_REQUIRE_ALL_TESTS=$(REQUIRE_ALL_TESTS)

.PHONY: all setup-play setup setup-ci setup-package build-play build run test test-sanitize \
	test-clang bench package test-package format clean

all: build

setup-play:
	./scripts/install-dependencies.sh play

setup:
	./scripts/install-dependencies.sh test

setup-ci:
	./scripts/install-dependencies.sh ci

setup-package:
	./scripts/install-dependencies.sh package

# The program and the console object module, without the tests.
build-play: setup-play
	$(CONFIGURE) -B $(BUILD_DIR) -DTILESLIDE_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: setup
	$(CONFIGURE) -B $(BUILD_DIR) -DTILESLIDE_BUILD_TESTS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

# In a Wayland session, from a terminal that is not an X11 window, the game opens in an
# xterm window of its own.
run: build-play
	./scripts/play.sh $(BUILD_DIR)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize

test-sanitize: setup
	$(CONFIGURE) -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTILESLIDE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) -L 'unit|desktop'

test-clang: setup-ci
	CXX=clang++ $(CONFIGURE) -B $(CLANG_DIR)
	cmake --build $(CLANG_DIR) -j $(JOBS)
	ctest --test-dir $(CLANG_DIR) --output-on-failure -j $(JOBS) -L unit

bench: setup
	$(CONFIGURE) -B $(BUILD_DIR) -DTILESLIDE_BUILD_TESTS=ON -DTILESLIDE_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	./$(BUILD_DIR)/bench/tileslide_key_query_bench
	./$(BUILD_DIR)/bench/tileslide_key_query_bench --wayland
	./$(BUILD_DIR)/bench/tileslide_move_latency_bench 300

# The flags Debian builds its own packages with on this release: hardening, and the source
# path mapped to ".", so that where the source lies does not change the program.
DEB_BUILD_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
# The time stamp of every file in the package, so that one commit always gives the same
# bytes: the caller's, the last commit's, or outside a checkout the packaging changelog's.
SOURCE_DATE_EPOCH ?= $(shell if [ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$(CURDIR)" ]; \
	then git log -1 --format=%ct; else dpkg-parsechangelog -l packaging/changelog -STimestamp; fi)

# A release build of its own with Debian's build flags added to the project's, installed in
# games/ as Debian's games are. CPack makes the package's folders with the umask, which is
# set as dpkg-buildpackage sets it.
package: setup-package
	$(CONFIGURE) -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DTILESLIDE_BUILD_TESTS=OFF -DTILESLIDE_INSTALL_DEBIAN_DOCS=ON \
		-DTILESLIDE_INSTALL_BINDIR=games -DTILESLIDE_PACKAGE_OUTPUT_DIR=$(CURDIR)/$(BUILD_DIR) \
		-DCMAKE_CXX_FLAGS="$$($(DEB_BUILD_FLAGS) CPPFLAGS) $$($(DEB_BUILD_FLAGS) CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_BUILD_FLAGS) LDFLAGS)"
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && umask 022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack

# The fresh system needs root; sudo is asked for only when not root already.
AS_ROOT = $(if $(filter 0,$(shell id -u)),,sudo)

test-package: package build
	./scripts/check-reproducible.sh $(BUILD_DIR)/tileslide_*_amd64.deb
	$(AS_ROOT) ./scripts/check-package.sh $(BUILD_DIR)/tileslide_*_amd64.deb $(BUILD_DIR)/tests/tileslide_desktop_tests

format:
	clang-format -i $(wildcard src/*.[ch]pp tests/*.[ch]pp tests/*/*.[ch]pp bench/*.[ch]pp)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(CLANG_DIR)
