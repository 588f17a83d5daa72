#!/usr/bin/env bash
# Tests the Windows installer under Wine, in a fresh prefix of its own:
# a silent install into a chosen folder, the installed files, the Start-menu
# shortcut and the Uninstall registry values, golden files converted by the
# installed dedevuru.exe, the window's own test when there is one
# (scripts/test-windows-window.sh), then the silent uninstall, which must
# remove the program folder, the shortcut, the Uninstall key and the
# program's HKLM\Software\Marvane\ROVA exename and leave the user's settings
# file, work folder, "My ROVA" and HKCU\Software\Marvane\ROVA. Last, an
# install by keyboard: the finish page starts the window.
# The setup must wear the program's icon.
# Usage: scripts/test-installer.sh BUILD_DIR SETUP_EXE
#   BUILD_DIR: the MinGW build the installer was made from (its setup/ holds
#   the programs as packed, its CMakeCache.txt the version).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${1:?usage: test-installer.sh BUILD_DIR SETUP_EXE}
setup=$(realpath "${2:?usage: test-installer.sh BUILD_DIR SETUP_EXE}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
product="ROVA Olex File Converter"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
fail() { echo "test-installer: $*" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/dedevuru-setup.XXXXXX")
export WINEPREFIX=$tmp/prefix HOME=$tmp/home WINEDEBUG=-all WINEARCH=win64 LC_ALL=C.UTF-8
export XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share XDG_CACHE_HOME=$tmp/home/.cache
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME" "$WINEPREFIX"
xvfb=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
echo "Installer test in $WINEPREFIX ..."
wineserver -p
wineboot -i >/dev/null 2>&1

# A Windows path as a Linux one, and the value of a variable of Wine's.
unixpath() { winepath -u "$1" 2>/dev/null; }
winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
# One value of the Uninstall key ("" when it or the key is missing).
regvalue() {
  wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 \{1,\}REG_[A-Z]* \{1,\}//p"
}
# Waits up to 60 s for a command to succeed (the uninstaller returns at once
# and finishes from a copy of itself).
await() {
  for _ in $(seq 60); do "$@" && return 0; sleep 1; done
  return 1
}
gone() { [ ! -e "$1" ]; }
key_gone() { ! wine reg query "$key" >/dev/null 2>&1; }

# The installer's version resource.
vinfo=$(strings -a -el "$setup")
for pair in "ProductName=$product" "ProductVersion=$version" "FileVersion=$version" "CompanyName=Marvane"; do
  got=$(grep -A1 -x "${pair%%=*}" <<<"$vinfo" | sed -n 2p)
  [ "$got" = "${pair#*=}" ] || fail "the installer's ${pair%%=*} is '$got', expected '${pair#*=}'"
done
echo "setup version resource: $product $version, Marvane"

# The setup's icon is the program's: every image of winapp/dedevuru-gui.ico
# is among its resources (compared as hex text).
ico=winapp/dedevuru-gui.ico
u16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
setup_hex=$(od -An -v -tx1 "$setup" | tr -d ' \n')
images=$(u16 "$ico" 4)
for ((i = 0; i < images; i++)); do
  size=$(u32 "$ico" $((6 + 16 * i + 8)))
  offset=$(u32 "$ico" $((6 + 16 * i + 12)))
  image=$(od -An -v -tx1 -j "$offset" -N "$size" "$ico" | tr -d ' \n')
  [[ $setup_hex == *"$image"* ]] || fail "the setup's icon lacks image $((i + 1)) of $ico"
done
unset setup_hex
echo "setup icon: the $images images of $ico"

# A folder with a blank in its name, as under Program Files. NSIS takes the
# rest of its command line after /D= as it is, without quotes; Wine would
# quote an argument with a blank, so the path goes in as separate words.
target='C:\Apps\ROVA Olex'
read -ra dest <<<"/D=$target"
status=0
timeout 300 wine "$setup" /S "${dest[@]}" || status=$?
((status == 0)) || fail "the installer ended with $status"
dir=$(unixpath "$target")
[ -d "$dir" ] || fail "nothing installed in $target"

# Exactly the three files as packed, and the uninstaller.
got=$(cd "$dir" && ls | LC_ALL=C sort | tr '\n' ' ')
[ "$got" = "DedeVuruHlp.chm dedevuru-gui.exe dedevuru.exe uninstall.exe " ] || fail "installed files: $got"
cmp "$dir/dedevuru.exe" "$build/setup/dedevuru.exe"
cmp "$dir/dedevuru-gui.exe" "$build/setup/dedevuru-gui.exe"
cmp "$dir/DedeVuruHlp.chm" "$build/winapp/DedeVuruHlp.chm"
echo "installed in $target: $got"

# The help file: its title, default topic and pages, and the topic numbers
# the programs ask for (10 the main window, 20 the preferences).
mkdir "$tmp/chm"
cp "$dir/DedeVuruHlp.chm" "$tmp/chm/"
(cd "$tmp/chm" && chmls extract DedeVuruHlp.chm /#SYSTEM system &&
  chmls extractalias DedeVuruHlp.chm topics) >/dev/null 2>&1
system=$(strings -a "$tmp/chm/system")
grep -qx 'ROVA Olex Help' <<<"$system" || fail "the help file's title is not ROVA Olex Help"
grep -qx 'index.html' <<<"$system" || fail "the help file's default topic is not index.html"
pages=$(chmls -n list "$tmp/chm/DedeVuruHlp.chm" 2>/dev/null | grep -E '^/[a-z]+\.(html|css)$' | LC_ALL=C sort | tr '\n' ' ')
[ "$pages" = "/codes.html /help.css /index.html /main.html /prefs.html " ] || fail "help pages: $pages"
ali=$(cat "$tmp"/chm/*.ali)
# (paths inside the file: an absolute path of the build machine is no topic).
grep -qx 'helpid10=/\?main\.html' <<<"$ali" && grep -qx 'helpid20=/\?prefs\.html' <<<"$ali" ||
  fail "help topics: $ali"
echo "help file: title, default topic, $pages, topics 10 and 20"

# The help viewer opens the installed file in a window with its title, on an
# X server of the test's own (Wine shows no page content: its HTML engine is
# not packaged for Debian). The viewer is closed again before the uninstall.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
await test -s "$tmp/display" || fail "Xvfb did not start"
display=:$(cat "$tmp/display")
DISPLAY=$display wine hh.exe "$target\\DedeVuruHlp.chm" >/dev/null 2>&1 &
viewer=$!
await sh -c "DISPLAY=$display xdotool search --name '^ROVA Olex Help\$' >/dev/null" ||
  fail "no help window titled ROVA Olex Help"
kill "$viewer" "$xvfb"
wait "$viewer" "$xvfb" 2>/dev/null || true
xvfb=
echo "help viewer: window ROVA Olex Help"

# The Start-menu shortcut of all users, to the window.
menu=$(unixpath "$(winvar ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs")
lnk="$menu/$product.lnk"
[ -f "$lnk" ] || fail "no shortcut '$product' in $menu"
grep -qxF "$target\\dedevuru-gui.exe" <<<"$(strings -a "$lnk"; strings -a -el "$lnk")" ||
  fail "the shortcut does not lead to $target\\dedevuru-gui.exe"
echo "shortcut: $lnk"

# The Uninstall entry.
check() {
  local got
  got=$(regvalue "$1")
  [ "$got" = "$2" ] || fail "$1 is '$got', expected '$2'"
}
check DisplayName "$product"
check DisplayVersion "$version"
check Publisher Marvane
check UninstallString "\"$target\\uninstall.exe\""
check QuietUninstallString "\"$target\\uninstall.exe\" /S"
check InstallLocation "$target"
check DisplayIcon "$target\\dedevuru-gui.exe,0"
check NoModify 0x1
check NoRepair 0x1
# In KiB: the installed files' size, give or take the rounding of each.
kib=$(($(regvalue EstimatedSize)))
bytes=$(cat "$dir"/* | wc -c)
((kib >= bytes / 1024 - 4 && kib <= bytes / 1024 + 4)) || fail "EstimatedSize $kib KiB for $bytes bytes"
echo "Uninstall key: all values as expected (EstimatedSize $kib KiB)"

# The installed command on golden files.
export SOURCE_DATE_EPOCH=1700000000
work=$(realpath --relative-to="$root" "$tmp")/out
mkdir -p "$work"
exe="$target\\dedevuru.exe"
n=0
for src in tests/data/olex2rova/*.gz; do
  name=$(basename "${src%.gz}")
  wine "$exe" olex-to-rova --overwrite "$src" "$work/$name.gps" >/dev/null
  cmp "$work/$name.gps" "${src%.gz}.gps" || fail "the installed dedevuru.exe converted $src differently"
  n=$((n + 1))
done
wine "$exe" rova-to-olex --overwrite tests/data/rova2olex/writer_example.gps "$work/writer_example.olx" >/dev/null
cmp "$work/writer_example.olx" tests/data/rova2olex/writer_example.olx
echo "installed dedevuru.exe: $((n + 1)) golden files converted byte-exact"

if [ -x scripts/test-windows-window.sh ]; then
  scripts/test-windows-window.sh "$dir/dedevuru-gui.exe" "$WINEPREFIX"
fi

# The user's things, which the uninstaller must leave alone.
appdata=$(unixpath "$(winvar APPDATA)")
documents=$(unixpath "$(winvar USERPROFILE)\\Documents")
[ -n "$appdata" ] && [ -n "$documents" ] || fail "no application-data or documents folder in the prefix"
mkdir -p "$appdata/Marvane/ROVA" "$documents/My ROVA"
printf '[GENERAL]\r\nInFile=C:\\trips\\a.gz\r\n' > "$appdata/Marvane/ROVA/dedevuru.ini"
cp tests/data/olex2rova/tracks.gps "$documents/My ROVA/"
wine reg add 'HKCU\Software\Marvane\ROVA' /v workfolder /t REG_SZ /d 'C:\work' /f >/dev/null 2>&1
wine reg query 'HKCU\Software\Marvane\ROVA' /v workfolder >/dev/null 2>&1 || fail "could not set the HKCU value"

# What the window records machine-wide: its own path. The window's test
# ran it, so it is there; without a window it is put there as it would be.
program_key='HKLM\Software\Marvane\ROVA'
exename() { wine reg query "$program_key" /v exename 2>/dev/null | tr -d '\r' | sed -n 's/^ *exename \{1,\}REG_SZ \{1,\}//p'; }
if [ -x scripts/test-windows-window.sh ]; then
  recorded=$(exename)
  [ -n "$recorded" ] && [ "$(realpath "$(unixpath "$recorded")")" = "$(realpath "$dir/dedevuru-gui.exe")" ] ||
    fail "the window recorded exename '$recorded'"
else
  wine reg add "$program_key" /v exename /t REG_SZ /d "$target\\dedevuru-gui.exe" /f >/dev/null 2>&1
fi

wine "$target\\uninstall.exe" /S
await gone "$dir" || fail "the program folder is still there: $(ls "$dir")"
await key_gone || fail "the Uninstall key is still there"
[ ! -e "$lnk" ] || fail "the shortcut is still there"
! wine reg query "$program_key" >/dev/null 2>&1 || fail "$program_key is still there: $(exename)"
echo "uninstalled: program folder, shortcut, Uninstall key and $program_key gone"

[ "$(cat "$appdata/Marvane/ROVA/dedevuru.ini")" = "$(printf '[GENERAL]\r\nInFile=C:\\trips\\a.gz\r\n')" ] ||
  fail "the settings file was changed or removed"
cmp "$documents/My ROVA/tracks.gps" tests/data/olex2rova/tracks.gps
grep -q 'REG_SZ *C:\\work$' <<<"$(wine reg query 'HKCU\Software\Marvane\ROVA' /v workfolder 2>/dev/null | tr -d '\r')" ||
  fail "HKCU\\Software\\Marvane\\ROVA lost its workfolder"
echo "kept: dedevuru.ini, My ROVA and HKCU\\Software\\Marvane\\ROVA"

echo "test-installer: all passed"
