# The two commands of the quick start, and the longer jobs beside them.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_FLAGS ?=

.PHONY: all build demo test sanitize fuzz bench bench-cycle install clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The demo needs the program, its library and data files, not the tests.
demo: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target rsf208
	bash examples/demo.sh $(BUILD)/bin

# The programs, the library, data files, manual page and guides under PREFIX
# (DESTDIR is honoured for staged installs).
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target rsf208 rsfcopy
	cmake --install $(BUILD) --prefix $(PREFIX)

test: build
	bash tests/ctest_summary.sh $(BUILD) --output-on-failure -j $(JOBS)

# Blocks that live to the end of the process (nodes, file records) are never
# released by design, so leak reports are off; every other report fails.
sanitize: export ASAN_OPTIONS = detect_leaks=0:abort_on_error=1
sanitize: export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DRSF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

fuzz:
	bash tests/fuzz/run.sh $(FUZZ_SECONDS)

bench: build
	bash bench/run.sh $(BUILD)/bin

# Instructions a record under callgrind against the cycle budgets (not in CI).
bench-cycle:
	bash bench/cycle.sh

clean:
	rm -rf $(BUILD) build-asan build-fuzz
