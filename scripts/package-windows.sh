#!/usr/bin/env bash
# Builds the Windows installer DIST_DIR/dedevuru-<version>-setup.exe with NSIS
# (packaging/windows/dedevuru.nsi) from the MinGW build.
# Usage: scripts/package-windows.sh [BUILD_DIR] [DIST_DIR]   (build-windows, dist)
#  - builds dedevuru.exe, the compiled help DedeVuruHlp.chm and, when winapp/
#    is in the tree, the window dedevuru-gui.exe (scripts/build-windows.sh);
#  - GUI_EXE names another dedevuru-gui.exe (default BUILD_DIR/winapp/dedevuru-gui.exe);
#  - the version is the project()'s VERSION, read from the build's cache;
#  - the programs go into the installer stripped (BUILD_DIR/setup/).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${1:-build-windows}
dist=${2:-dist}

targets=(dedevuru dedevuru_help_chm)
[ -d winapp ] && targets+=(dedevuru-gui)
scripts/build-windows.sh "$build" "${targets[@]}"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package-windows: no project version in $build/CMakeCache.txt" >&2; exit 1; }
# The version resource has four numbers: 1.20.0 -> 1.20.0.0.
IFS=. read -r v1 v2 v3 v4 <<<"$version"
version4=${v1:-0}.${v2:-0}.${v3:-0}.${v4:-0}

gui=${GUI_EXE:-$build/winapp/dedevuru-gui.exe}
chm=$build/winapp/DedeVuruHlp.chm
for f in "$build/cli/dedevuru.exe" "$gui" "$chm"; do
  [ -f "$f" ] || { echo "package-windows: $f is missing" >&2; exit 1; }
done

stage=$build/setup
rm -rf "$stage"
mkdir -p "$stage" "$dist"
x86_64-w64-mingw32-strip -o "$stage/dedevuru.exe" "$build/cli/dedevuru.exe"
x86_64-w64-mingw32-strip -o "$stage/dedevuru-gui.exe" "$gui"

setup=$(realpath "$dist")/dedevuru-$version-setup.exe
# -WX: a warning of makensis fails the build.
makensis -V2 -WX -DVERSION="$version" -DVERSION4="$version4" \
  -DCLI_EXE="$(realpath "$stage/dedevuru.exe")" -DGUI_EXE="$(realpath "$stage/dedevuru-gui.exe")" \
  -DHELP_CHM="$(realpath "$chm")" -DAPP_ICON="$(realpath winapp/dedevuru-gui.ico)" -DOUTFILE="$setup" \
  packaging/windows/dedevuru.nsi
echo "package-windows: $setup"
