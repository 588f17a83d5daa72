# The two set-up commands: `make run` and `make test`. Both install missing
# Debian packages first, then configure with CMake (the presets of
# CMakePresets.json) and build.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
WIN_BUILD  ?= build-windows
PKG_BUILD  ?= build-package
DIST       ?= dist
FUZZ_CXX   ?= clang++-14
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build build-asan build-tsan build-fuzz fuzz test test-windows package run screenshot clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake --preset default -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@[ -f $(ASAN_BUILD)/CMakeCache.txt ] || cmake --preset asan -B $(ASAN_BUILD)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# ThreadSanitizer: the core, the command and their tests (the window is left out).
build-tsan: deps
	@[ -f $(TSAN_BUILD)/CMakeCache.txt ] || cmake --preset tsan -B $(TSAN_BUILD)
	cmake --build $(TSAN_BUILD) -j $(JOBS)

# The libFuzzer target, built with clang in a folder of its own.
build-fuzz: deps
	@[ -f $(FUZZ_BUILD)/CMakeCache.txt ] || cmake --preset fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_runs

# A short fuzzing run (FUZZ_SECONDS), so the target keeps building and passing.
fuzz: build-fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz.sh $(FUZZ_BUILD)/tests/fuzz/fuzz_runs

test: build build-asan build-tsan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz

# The core, dedevuru.exe and the unit tests cross-built for Windows with
# MinGW-w64; the tests run under Wine; then the installer is built and tested
# under Wine (the script installs MinGW-w64, Wine, NSIS and chmcmd).
test-windows:
	JOBS=$(JOBS) scripts/test-windows.sh $(WIN_BUILD)

# dist/dedevuru_<version>_amd64.deb (tested here: lintian, apt-get install,
# run, remove) and dist/dedevuru-<version>-setup.exe; as root.
package:
	JOBS=$(JOBS) scripts/package.sh $(PKG_BUILD) $(WIN_BUILD) $(DIST)

# The window when a display is available, else the examples converted by the command.
run: build
	@scripts/run.sh $(BUILD)

# The README's picture of the window, taken under Xvfb.
screenshot: build
	@scripts/screenshot.sh $(BUILD) docs

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(PKG_BUILD) $(DIST) out
