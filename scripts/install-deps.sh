#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, and only those that
# are missing; quick when everything is present.
#   --screenshot  also the tools of scripts/screenshot.sh (Xvfb, ImageMagick)
#   --bench       also what bench/limit.sh compares against: isal (igzip)
#   --windows     only what scripts/test-windows.sh needs: MinGW-w64, zlib for
#                 it, Wine, GoogleTest's sources and the header-only CLI11 and
#                 nlohmann-json the command is built with; Xvfb, xdotool and
#                 ImageMagick drive and picture the window (test-windows-window.sh)
#   --package     also the packaging tools of `make package` and the Windows build
#                 they package: dpkg-dev (dpkg-shlibdeps, dpkg-deb), lintian,
#                 desktop-file-utils, librsvg2-bin (the PNG icons from the SVG), NSIS
#                 and fp-utils (chmcmd, the compiled help), Xvfb and xdotool (the
#                 help window in the installer test); with --windows only those
#                 and what --windows needs
set -euo pipefail

# Build and tests: compiler and tools, the GPX clients the tests check our GPX
# with (GPSBabel, GDAL's ogrinfo, xmllint), zlib, ISA-L (gzip inflate), CLI11 and nlohmann-json (the
# command's arguments and its JSON; header-only), GoogleTest, Qt 6 Widgets (with
# its platform plugins; the GUI tests run on the offscreen one) and a font;
# clang-14 and its compiler runtime (libFuzzer, sanitizers) build the fuzz target.
packages=(g++ cmake ninja-build make pkg-config zlib1g-dev libexpat1-dev libisal-dev libcli11-dev nlohmann-json3-dev
          libgtest-dev gzip gpsbabel gdal-bin libxml2-utils
          qt6-base-dev qt6-qpa-plugins fonts-dejavu-core clang-14 libclang-rt-14-dev)
windows=(cmake ninja-build make googletest g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
         binutils-mingw-w64-x86-64 wine64 wine libcli11-dev nlohmann-json3-dev
         xvfb xdotool imagemagick)
packaging=(dpkg-dev lintian desktop-file-utils librsvg2-bin nsis fp-utils xvfb xdotool)
windows_only=0
for arg in "$@"; do
  case "$arg" in
    --screenshot) packages+=(xvfb xauth imagemagick xdotool) ;;
    --bench) packages+=(isal expat) ;;
    --windows) windows_only=1 ;;
    --package) packages+=("${windows[@]}" "${packaging[@]}"); windows+=("${packaging[@]}") ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
((windows_only)) && packages=("${windows[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "Run as root (or install: ${missing[*]})" >&2; exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
