# The two commands of the README, and the steps they are made of.
#   make run    install what is missing, build, and play
#   make test   install what is missing, build, and run every test, then the unit
#               tests once more under the address and undefined-behaviour sanitizers
#   make bench  build and run the benchmarks (by hand only: they measure, never judge)

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
# Warnings are errors in CI, where CI is set.
WERROR ?= $(if $(CI),ON,OFF)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CONFIGURE = cmake -S . -G Ninja -DTILESLIDE_WARNINGS_AS_ERRORS=$(WERROR)

.PHONY: all setup build run test test-sanitize bench format clean

all: build

setup:
	./scripts/install-dependencies.sh

build: setup
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/tileslide

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize

test-sanitize: setup
	$(CONFIGURE) -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTILESLIDE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) -L unit

bench: setup
	$(CONFIGURE) -B $(BUILD_DIR) -DTILESLIDE_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	./$(BUILD_DIR)/bench/tileslide_key_query_bench
	./$(BUILD_DIR)/bench/tileslide_move_latency_bench 300

format:
	clang-format -i $(wildcard src/*.[ch]pp tests/*.[ch]pp tests/*/*.[ch]pp bench/*.[ch]pp)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
