#!/usr/bin/env bash
# Configures and builds the MinGW-w64 cross build for 64-bit Windows, shared
# by scripts/test-windows.sh and scripts/package-windows.sh.
# Usage: scripts/build-windows.sh [BUILD_DIR [TARGET...]]   (default build-windows, all targets)
#  - installs what is missing (MinGW-w64, zlib for it, Wine, GoogleTest's
#    sources, the packaging tools: NSIS, chmcmd);
#  - GoogleTest is built for MinGW from Debian's sources (/usr/src/googletest)
#    into BUILD_DIR/googletest, once;
#  - the core, the command, the compiled help and the unit tests; no Qt
#    window, no benchmarks.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${1:-build-windows}
shift || true
jobs=${JOBS:-2}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

scripts/install-deps.sh --windows --package

# GoogleTest for the target.
gtest=$root/$build/googletest
if [ ! -f "$gtest/install/lib/libgtest_main.a" ]; then
  echo "Building GoogleTest for MinGW ..."
  cmake -S /usr/src/googletest -B "$gtest/build" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
  cmake --build "$gtest/build" -j "$jobs" >/dev/null
  cmake --install "$gtest/build" >/dev/null
fi

# The preset "windows" of CMakePresets.json, with this build folder's GoogleTest.
[ -f "$build/CMakeCache.txt" ] || cmake --preset windows -B "$build" -DCMAKE_PREFIX_PATH="$gtest/install"
if (($# > 0)); then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
