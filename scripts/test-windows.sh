#!/usr/bin/env bash
# Cross-builds the core, dedevuru.exe, the window dedevuru-gui.exe and the
# unit tests for 64-bit Windows with MinGW-w64 (scripts/build-windows.sh) and
# runs them under Wine; then builds the installer and tests it in a Wine of
# its own (scripts/package-windows.sh, scripts/test-installer.sh), which also
# drives the installed window (scripts/test-windows-window.sh).
# Usage: scripts/test-windows.sh [BUILD_DIR]     (default build-windows)
#  - dedevuru.exe and dedevuru-gui.exe must import only DLLs that come with
#    Windows;
#  - Wine runs in a fresh prefix with its own HOME under a temporary folder,
#    removed at the end, so nothing of the user's (or of an earlier run) is
#    used; the Wine server is started first, so its start-up is not part of
#    the test run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${1:-build-windows}

# The core, the command, the compiled help and the unit tests (no window, no
# benchmarks), built as for the installer.
scripts/build-windows.sh "$build"

exe=$build/cli/dedevuru.exe
tests=$build/tests/dedevuru_tests.exe

# Only system DLLs: dedevuru.exe is copied alone onto a Windows PC.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
echo "dedevuru.exe imports: $(echo $dlls)"
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll|msvcrt.dll|shell32.dll|user32.dll|advapi32.dll|api-ms-win-*|ucrtbase.dll) ;;
    *) echo "test-windows: dedevuru.exe needs $dll, which Windows does not bring" >&2; exit 1 ;;
  esac
done

# The window too: a single file that imports only DLLs Windows brings.
gui=$build/winapp/dedevuru-gui.exe
dlls=$(x86_64-w64-mingw32-objdump -p "$gui" | sed -n 's/^\s*DLL Name: //p')
echo "dedevuru-gui.exe imports: $(echo $dlls)"
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll|user32.dll|gdi32.dll|comctl32.dll|comdlg32.dll|shell32.dll|ole32.dll|advapi32.dll|uxtheme.dll) ;;
    msvcrt.dll|ucrtbase.dll|api-ms-win-*) ;;
    *) echo "test-windows: dedevuru-gui.exe needs $dll, which Windows does not bring" >&2; exit 1 ;;
  esac
done

# A Wine of our own.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/dedevuru-wine.XXXXXX")
export WINEPREFIX=$tmp/prefix HOME=$tmp/home WINEDEBUG=-all WINEARCH=win64 LC_ALL=C.UTF-8
export XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share XDG_CACHE_HOME=$tmp/home/.cache
# No Mono or Gecko installers: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME" "$WINEPREFIX"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
echo "Starting Wine in $WINEPREFIX ..."
start=$SECONDS
wineserver -p
wineboot -i >/dev/null 2>&1
echo "Wine ready after $((SECONDS - start)) s"

status=0
echo "Unit tests under Wine:"
start=$SECONDS
timeout 900 wine "$tests" --gtest_brief=1 2>&1 | tr -d '\r' || status=$?
echo "(${SECONDS}s total, $((SECONDS - start)) s for the tests)"
((status == 0)) || { echo "test-windows: unit tests failed" >&2; exit "$status"; }
timeout 300 wine "$build/winapp/dedevuru_winapp_tests.exe" --gtest_brief=1 2>&1 | tr -d '\r' || status=$?
((status == 0)) || { echo "test-windows: the window's unit tests failed" >&2; exit "$status"; }
timeout 300 wine "$build/tests/window/dedevuru_window_tests.exe" --gtest_brief=1 2>&1 | tr -d '\r' || status=$?
((status == 0)) || { echo "test-windows: the window logic's tests failed" >&2; exit "$status"; }
timeout 300 wine "$build/tests/dedevuru_command_tests.exe" --gtest_brief=1 2>&1 | tr -d '\r' || status=$?
((status == 0)) || { echo "test-windows: the command's in-process tests failed" >&2; exit "$status"; }

# The command itself: golden files through a folder whose name is outside
# code page 1252, given on the command line (relative to the clone).
echo "dedevuru.exe under Wine:"
work=$(realpath --relative-to="$root" "$tmp")/$'\xce\xa9mega-\xe6\xb8\xac'
mkdir -p "$work"
export SOURCE_DATE_EPOCH=1700000000
wine "$exe" --version | tr -d '\r'
wine "$exe" olex-to-rova --overwrite tests/data/olex2rova/routes.gz "$work/routes.gps" | tr -d '\r'
cmp "$work/routes.gps" tests/data/olex2rova/routes.gps
wine "$exe" rova-to-olex --overwrite tests/data/rova2olex/writer_example.gps "$work/writer_example.olx" | tr -d '\r'
cmp "$work/writer_example.olx" tests/data/rova2olex/writer_example.olx
cp tests/data/olex2rova/writer_example.gz tests/data/olex2rova/tracks.gz "$work/"
wine "$exe" olex-to-rova --batch --overwrite "$work/*.gz" "${work//\//\\}\\*.gps" | tr -d '\r'
cmp "$work/tracks.gps" tests/data/olex2rova/tracks.gps
cmp "$work/writer_example.gps" tests/data/olex2rova/writer_example.gps
# A folder far beyond 260 characters, given as it is and in the \\?\ form.
long=$work/$(printf 'L%.0s' {1..100})/$(printf 'M%.0s' {1..100})/$(printf 'N%.0s' {1..100})
mkdir -p "$long"
cp tests/data/olex2rova/routes.gz "$long/"
# Wine shows the build machine's / as drive Z: (winepath itself stops at 260
# characters).
longwin="Z:$(realpath "$long" | tr / '\\')"
((${#longwin} > 300)) || { echo "test-windows: the long folder is only ${#longwin} characters" >&2; exit 1; }
wine "$exe" olex-to-rova --overwrite "$longwin\\routes.gz" "$longwin\\routes.gps" | tr -d '\r'
cmp "$long/routes.gps" tests/data/olex2rova/routes.gps
rm "$long/routes.gps"
wine "$exe" olex-to-rova --overwrite "\\\\?\\$longwin\\routes.gz" "\\\\?\\$longwin\\routes.gps" | tr -d '\r'
cmp "$long/routes.gps" tests/data/olex2rova/routes.gps
[ "$(ls "$long" | tr '\n' ' ')" = "routes.gps routes.gz " ] || { echo "test-windows: left in the long folder: $(ls -A "$long")" >&2; exit 1; }
echo "dedevuru.exe: a ${#longwin}-character folder, also as \\\\?\\"
# info on a file of that folder: its counts as JSON (hand-counted from the golden file).
info=$(wine "$exe" info --json "$work/tracks.gz" | tr -d '\r')
echo "$info"
case "$info" in
  *'"format":"olex-gzip","waypoints":2,"routes":1,"routePoints":2,"tracks":3,"trackPoints":7,'*) ;;
  *) echo "test-windows: dedevuru.exe info gave other counts" >&2; exit 1 ;;
esac

# The installer, into BUILD_DIR/dist (make package writes the one in dist/).
scripts/package-windows.sh "$build" "$build/dist"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
wineserver -k >/dev/null 2>&1 || true
scripts/test-installer.sh "$build" "$build/dist/dedevuru-$version-setup.exe"
echo "test-windows: all passed"
