#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, and only those that
# are missing; quick when everything is present.
#   --screenshot  also the tools of scripts/screenshot.sh (Xvfb, ImageMagick)
set -euo pipefail

# Build and tests: compiler and tools, zlib, ISA-L (gzip inflate), GoogleTest, Qt 6 Widgets (with
# its platform plugins; the GUI tests run on the offscreen one) and a font;
# clang-14 and its compiler runtime (libFuzzer, sanitizers) build the fuzz target.
packages=(g++ cmake ninja-build make pkg-config zlib1g-dev libisal-dev libgtest-dev gzip
          qt6-base-dev qt6-qpa-plugins fonts-dejavu-core clang-14 libclang-rt-14-dev)
if [ "${1:-}" = "--screenshot" ]; then
  packages+=(xvfb xauth imagemagick xdotool)
fi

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
