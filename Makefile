# The README's two commands, the targets that users of GNU's standard ones expect, and the
# steps they are made of. `make help` prints the lines below that start with two hashes.
## make run           install what playing needs, build the game, and play
## make test          install what testing needs, build everything, run every test, then again under sanitizers
## make check         the same as make test
## make               (all) install what building needs and build the game, its launcher and manual pages
## make install       make, then install the game into PREFIX (/usr/local), under DESTDIR if set
## make uninstall     remove what make install added, given the same PREFIX and DESTDIR
## make test-clang    build with clang and run the unit and install tests (CI runs it too)
## make bench         build and run the benchmarks, which measure and never judge; BENCH_BRIEF=1: a few iterations each, as CI runs them
## make package       build the Debian package BUILD_DIR/tileslide_<version>_<architecture>.deb
## make test-package  rebuild the package elsewhere and compare, lint it, try it on a fresh Debian (root)
## make dist          write the release tarball BUILD_DIR/tileslide-<version>.tar.gz; from a checkout, of its tracked files
## make distcheck     make dist, then build and test it unpacked, install and uninstall it, and fail on what is left
## make format        format the code with clang-format
## make clean         empty every build folder that make made for this checkout, CI's too; leave any other folder alone
## make help          list these targets
## Variables: PREFIX (or prefix), DESTDIR, BUILD_DIR (build), JOBS; NO_SETUP=1 installs no package.
#
# Every path may hold spaces and may be absolute: BUILD_DIR, SANITIZE_DIR, CLANG_DIR,
# PACKAGE_DIR, CI_LOGS_DIR, CI_PACKAGE_DIR and DESTDIR. PREFIX is absolute, as GNU's prefix is.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
CLANG_DIR ?= build-clang
PACKAGE_DIR ?= $(BUILD_DIR)/package
# The folders that .ci/run makes: its checks' logs, and the build of its package check, with
# that build's package folder in it. Named here for make clean alone.
CI_LOGS_DIR ?= build-ci
CI_PACKAGE_DIR ?= build-package-check
# GNU's own name, prefix, is taken as well; given both, they must be the same, unless one
# comes from the environment and the other from make's command line, which wins as always.
ifneq ($(origin prefix),undefined)
ifeq ($(origin PREFIX),undefined)
PREFIX := $(prefix)
else ifeq ($(origin PREFIX)/$(origin prefix),environment/command line)
PREFIX := $(prefix)
else ifeq ($(origin PREFIX)/$(origin prefix),command line/environment)
# PREFIX stands.
else ifneq ($(PREFIX),$(prefix))
$(error prefix=$(prefix) and PREFIX=$(PREFIX) differ: give one of them)
endif
endif
PREFIX ?= /usr/local
ifneq ($(filter install uninstall,$(MAKECMDGOALS)),)
# A backslash, which CMake takes for a folder separator where it writes, a semicolon, which
# it takes for a list's, a quote, a dollar sign, a backquote or any control character, which
# a shell or make would read: refused before anything is built (see make-install.sh). The
# values are given to it as make holds them, in single quotes.
shellWord = '$(subst ','\'',$(1))'
INSTALL_PATHS_REFUSED := $(shell ./scripts/make-install.sh check $(call shellWord,$(value DESTDIR)) \
	$(call shellWord,$(value PREFIX)) $(call shellWord,$(value prefix)))
ifneq ($(INSTALL_PATHS_REFUSED),)
$(error $(INSTALL_PATHS_REFUSED))
endif
# A relative one would be taken from wherever make runs, and the menu entry would name a
# launcher that no desktop finds: refused before anything is built.
ifeq ($(filter /%,$(firstword $(PREFIX))),)
$(error PREFIX must be an absolute path, as GNU's prefix is, not '$(PREFIX)')
endif
endif
# A target builds only in a folder that make made or found empty, and marked as this
# checkout's, since make clean empties it: any other folder that holds files, and one that no
# build folder may be (the checkout, a folder that holds it, a .git, a home, a folder of the
# source, /), is refused before anything is written (see scripts/check-build-folders.sh).
# Only help, format, clean and uninstall build nothing. The first refusal is said, in one
# line: PACKAGE_DIR, in BUILD_DIR unless given, is mostly refused with it.
ifneq ($(filter-out help format clean uninstall,$(or $(MAKECMDGOALS),all)),)
BUILD_FOLDERS_REFUSED := $(shell ./scripts/check-build-folders.sh "BUILD_DIR=$(BUILD_DIR)" \
	"SANITIZE_DIR=$(SANITIZE_DIR)" "CLANG_DIR=$(CLANG_DIR)" "PACKAGE_DIR=$(PACKAGE_DIR)" | \
	sed -n 1p)
ifneq ($(BUILD_FOLDERS_REFUSED),)
$(error $(BUILD_FOLDERS_REFUSED))
endif
endif
# Warnings are errors in CI, where CI is set.
WERROR ?= $(if $(CI),ON,OFF)
# ON: a missing test tool is an error, at configure time and when the tests run (CI sets it).
REQUIRE_ALL_TESTS ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CONFIGURE = cmake -S . -G Ninja -DTILESLIDE_WARNINGS_AS_ERRORS=$(WERROR) \
	-DTILESLIDE_REQUIRE_ALL_TESTS=$(REQUIRE_ALL_TESTS)

# One build at a time in a build folder: $(call lock,FOLDER) starts a recipe line whose
# commands, joined to it with &&, run only once no other make builds in FOLDER; a second
# one waits. The lock is the folder's own, so that a recursive make in another folder never
# waits for it, and it ends with the line: it is held while configuring and building, not
# while the tests run or the game is played. The folder is made a build folder first, or
# refused, by the one judge of build folders; its lock is opened for reading alone, never
# truncated, and checked to be the regular file that lock-file.pl made, not a link.
lock = ./scripts/check-build-folders.sh --prepare "$(1)" && exec 9<"$(1)/.lock" && \
	./scripts/lib/lock-file.pl check "$(1)/.lock" <&9 && \
	{ flock -n 9 || { echo "waiting for another build in $(1)"; flock 9; }; }
# The recipes of these targets, the lock's plumbing and cmake's command or the one line
# that starts the game, are not echoed: a player sees the package installer's, cmake's and
# ninja's own lines, the lock's message when it waits, and then the game.
.SILENT: setup-build setup-play setup setup-ci setup-package build-game build-play build \
	run test-sanitize test-clang bench install package dist distcheck clean

.PHONY: all help setup-build setup-play setup setup-ci setup-package build-game build-play \
	build run test check test-sanitize test-clang bench install uninstall package \
	test-package dist distcheck format clean

all: build-game

help:
	@sed -n 's/^## //p' Makefile

# Each step installs the Debian packages that its targets need and that are missing; with
# NO_SETUP set (and not 0), none does, and a missing tool stops the build where it is used.
SETUP = $(if $(filter-out 0,$(NO_SETUP)),@:,./scripts/install-dependencies.sh)

setup-build:
	$(SETUP) build

setup-play:
	$(SETUP) play

setup:
	$(SETUP) test

setup-ci:
	$(SETUP) ci

setup-package:
	$(SETUP) package

# The program, its launcher, the console object module and the manual pages, without the
# tests; ctest in the folder then runs one test, which fails saying how to build them. The
# options are given each time, since build and bench use the same folder. Playing needs
# more packages than building (xterm for Wayland sessions), so the two targets differ in
# their set-up alone, and neither waits for the other's.
BUILD_GAME = $(call lock,$(BUILD_DIR)) && \
	$(CONFIGURE) -B "$(BUILD_DIR)" -DTILESLIDE_BUILD_TESTS=OFF -DTILESLIDE_BUILD_BENCH=OFF \
		-DTILESLIDE_EXPLAIN_MISSING_TESTS=ON && \
	cmake --build "$(BUILD_DIR)" -j $(JOBS)

build-game: setup-build
	$(BUILD_GAME)

build-play: setup-play
	$(BUILD_GAME)

build: setup
	$(call lock,$(BUILD_DIR)) && \
	$(CONFIGURE) -B "$(BUILD_DIR)" -DTILESLIDE_BUILD_TESTS=ON -DTILESLIDE_BUILD_BENCH=OFF && \
	cmake --build "$(BUILD_DIR)" -j $(JOBS)

# In a Wayland session, from a terminal that is not an X11 window, the game opens in an
# xterm window of its own. The shell that runs the line gives its place to the script, so
# that make's child is the script itself: on Ctrl-C, Ctrl-\ or a signal to the whole job,
# make waits for its child, and the script puts the terminal's modes back before make ends
# and the player's shell takes the terminal again. A shell left between them dies at once
# of Ctrl-\ or a kill, and make ends with it while the script still waits for the game.
# make killed by SIGKILL cannot wait. The kernel's parent-death signal, which setpriv sets
# before it becomes the script, then kills the script, and the script's own kills the game.
# A TERM would do no better: the script's shell runs its trap only once the game has ended.
run: build-play
	if command -v setpriv >/dev/null 2>&1; then \
		exec setpriv --pdeathsig KILL ./desktop/play.sh "$(BUILD_DIR)"; \
	fi; \
	exec ./desktop/play.sh "$(BUILD_DIR)"

test: build
	ctest --test-dir "$(BUILD_DIR)" --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize

check: test

test-sanitize: setup
	$(call lock,$(SANITIZE_DIR)) && \
	$(CONFIGURE) -B "$(SANITIZE_DIR)" -DCMAKE_BUILD_TYPE=Debug -DTILESLIDE_SANITIZE=ON && \
	cmake --build "$(SANITIZE_DIR)" -j $(JOBS)
	ctest --test-dir "$(SANITIZE_DIR)" --output-on-failure -j $(JOBS) -L 'unit|desktop|install'

test-clang: setup-ci
	$(call lock,$(CLANG_DIR)) && \
	CXX=clang++ $(CONFIGURE) -B "$(CLANG_DIR)" && \
	cmake --build "$(CLANG_DIR)" -j $(JOBS)
	ctest --test-dir "$(CLANG_DIR)" --output-on-failure -j $(JOBS) -L 'unit|install'

# BENCH_BRIEF set (and not 0) runs each benchmark for a few iterations only, as CI does, so
# that a benchmark that no longer builds or runs is seen; its figures then mean nothing.
BENCH_BRIEF_OPTION = $(if $(filter-out 0,$(BENCH_BRIEF)),--brief)
bench: setup
	$(call lock,$(BUILD_DIR)) && \
	$(CONFIGURE) -B "$(BUILD_DIR)" -DTILESLIDE_BUILD_TESTS=ON -DTILESLIDE_BUILD_BENCH=ON && \
	cmake --build "$(BUILD_DIR)" -j $(JOBS)
	"$(BUILD_DIR)/bench/tileslide_key_query_bench" $(BENCH_BRIEF_OPTION)
	"$(BUILD_DIR)/bench/tileslide_key_query_bench" --wayland $(BENCH_BRIEF_OPTION)
	"$(BUILD_DIR)/bench/tileslide_move_latency_bench" $(or $(BENCH_BRIEF_OPTION),300)

# make install keeps, with the files it installs, the record of those it added to DESTDIR and
# PREFIX; make uninstall removes those and no other, from any clone and whatever became of
# the build folder (see scripts/make-install.sh), which it never makes. The script runs the
# build itself, a make of all, so that as root it gives the build folder back to its owner
# however the build ends, and then it takes the folder's lock.
install:
	exec env DESTDIR="$(DESTDIR)" ./scripts/make-install.sh install "$(BUILD_DIR)" "$(PREFIX)" \
		"$(MAKE)" --no-print-directory all

uninstall:
	@DESTDIR="$(DESTDIR)" ./scripts/make-install.sh uninstall "$(BUILD_DIR)" "$(PREFIX)"

# The flags Debian builds its own packages with on this release: hardening, and the source
# path mapped to ".", so that where the source lies does not change the program.
DEB_BUILD_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
# dpkg-buildflags leaves the source path unmapped when it holds a space, so the map is given
# here too, quoted for the shell that Ninja runs the compiler with; twice is the same as once.
# The package's build folder is mapped as well, since the compiler records the folder it
# runs in, and that folder may lie outside the source.
SOURCE_PATH_MAP = -ffile-prefix-map='$(CURDIR)'=. -ffile-prefix-map='$$packageDir'=.
# The time stamp of every file in the package and the release tarball, so that one commit
# always gives the same bytes: the caller's; the last commit's; outside a checkout of its
# own, the one that make dist wrote into the tarball, so that the tarball's builds give the
# same bytes as the commit's; or else the packaging changelog's.
SOURCE_DATE_EPOCH ?= $(shell if [ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$(CURDIR)" ]; \
	then git log -1 --format=%ct; elif [ -f .source-date-epoch ]; then cat .source-date-epoch; \
	else dpkg-parsechangelog -l packaging/changelog -STimestamp; fi)

# A release build of its own with Debian's build flags added to the project's, installed in
# games/ as Debian's games are. CPack writes the package into BUILD_DIR, which it is given
# as an absolute path, since it runs in PACKAGE_DIR. CPack makes the package's folders with
# the umask, which is set as dpkg-buildpackage sets it.
package: setup-package
	./scripts/check-build-folders.sh --prepare "$(BUILD_DIR)" && \
	$(call lock,$(PACKAGE_DIR)) && \
	output=$$(realpath -m -- "$(BUILD_DIR)") && \
	packageDir=$$(realpath -m -- "$(PACKAGE_DIR)") && \
	$(CONFIGURE) -B "$(PACKAGE_DIR)" -DCMAKE_BUILD_TYPE=Release -DTILESLIDE_BUILD_TESTS=OFF \
		-DTILESLIDE_INSTALL_DEBIAN_DOCS=ON \
		-DTILESLIDE_INSTALL_BINDIR=games -DTILESLIDE_PACKAGE_OUTPUT_DIR="$$output" \
		-DCMAKE_CXX_FLAGS="$$($(DEB_BUILD_FLAGS) CPPFLAGS) $$($(DEB_BUILD_FLAGS) CXXFLAGS) $(SOURCE_PATH_MAP)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_BUILD_FLAGS) LDFLAGS)" && \
	cmake --build "$(PACKAGE_DIR)" -j $(JOBS) && \
	cd "$(PACKAGE_DIR)" && umask 022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack

# The fresh system needs root; sudo is asked for only when not root already.
AS_ROOT = $(if $(filter 0,$(shell id -u)),,sudo)

# The package's name is globbed by the shell, quoted around the folder, which may hold spaces.
# CPack names it after the Debian architecture that dpkg gives for this machine.
PACKAGE_ARCH = $(shell dpkg --print-architecture)
test-package: package build
	./scripts/check-reproducible.sh "$(BUILD_DIR)"/tileslide_*_$(PACKAGE_ARCH).deb
	$(AS_ROOT) ./scripts/check-package.sh "$(BUILD_DIR)"/tileslide_*_$(PACKAGE_ARCH).deb \
		"$(BUILD_DIR)/tests/desktop/tileslide_desktop_tests"

# The release tarball, named after the version of CMakeLists.txt's project(). It needs no
# git: from an unpacked tarball it packs that tree again, without its build folders.
VERSION = $(shell sed -n 's/^project(tileslide VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
TARBALL = $(BUILD_DIR)/tileslide-$(VERSION).tar.gz
dist:
	$(call lock,$(BUILD_DIR)) && \
	SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) ./scripts/make-dist.sh "$(TARBALL)"

# As GNU's distcheck: the tarball unpacked read-only in a scratch folder, where make check,
# make install and make uninstall into a scratch DESTDIR, and make dist again, run with
# every build folder outside it (see scripts/distcheck.sh).
distcheck: dist
	./scripts/distcheck.sh "$(TARBALL)"

format:
	clang-format -i $(wildcard src/*.[ch]pp tests/*.[ch]pp tests/*/*.[ch]pp tests/*/*/*.[ch]pp tests/*/*/*/*.[ch]pp bench/*.[ch]pp)

# Every folder that a target or .ci/run makes, under the folders' locks, which stay; a folder
# that is no build folder of this checkout is left alone (see scripts/clean-build-folders.sh).
clean:
	./scripts/clean-build-folders.sh "$(BUILD_DIR)" "$(PACKAGE_DIR)" "$(SANITIZE_DIR)" \
		"$(CLANG_DIR)" "$(CI_LOGS_DIR)" "$(CI_PACKAGE_DIR)" "$(CI_PACKAGE_DIR)/package"
