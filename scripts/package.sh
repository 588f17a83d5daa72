#!/usr/bin/env bash
# `make package`: the Debian package and the Windows installer in DIST_DIR,
# both of the version of project() in CMakeLists.txt. Installs the packages
# it needs, builds what it needs, and tests the .deb on this machine
# (scripts/package-test-deb.sh: lintian, install, run, remove; as root).
# Usage: scripts/package.sh [LINUX_BUILD] [WINDOWS_BUILD] [DIST_DIR]
#        (default build-package, build-windows, dist)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
linux=${1:-build-package}
windows=${2:-build-windows}
dist=${3:-dist}

scripts/install-deps.sh --package
scripts/package-deb.sh "$linux" "$dist"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")
scripts/package-test-deb.sh "$dist/dedevuru_${version}_$(dpkg --print-architecture).deb"
scripts/package-windows.sh "$windows" "$dist"
echo "package: $(cd "$dist" && ls dedevuru_"$version"_*.deb dedevuru-"$version"-setup.exe | tr '\n' ' ')"
