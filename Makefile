# The two set-up commands: `make run` and `make test`. Both install missing
# Debian packages first, then configure with CMake and build.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR  := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

.PHONY: all deps build build-asan test run screenshot clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEDEVURU_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@[ -f $(ASAN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DDEDEVURU_WERROR=ON -DDEDEVURU_SANITIZE=ON -DDEDEVURU_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The window when a display is available, else the examples converted by the command.
run: build
	@scripts/run.sh $(BUILD)

# The README's picture of the window, taken under Xvfb.
screenshot: build
	@scripts/screenshot.sh $(BUILD) docs/dedevuru-gui.png

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) out
