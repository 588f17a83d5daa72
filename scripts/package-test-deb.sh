#!/usr/bin/env bash
# Tests a built dedevuru .deb on this machine (as root): lintian (no errors),
# install with apt-get, the installed programs, the desktop entry, icons,
# manual pages and help pages, then removal, after which nothing of the
# package is left in /usr. A dedevuru installed before is replaced for the
# test and this package left installed in its place at the end.
# Usage: scripts/package-test-deb.sh DEB
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
deb=$(realpath "${1:?usage: package-test-deb.sh DEB}")
version=$(dpkg-deb --field "$deb" Version)
apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive
fail() { echo "package-test-deb: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' dedevuru 2>/dev/null | grep -q 'install ok installed'; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/dedevuru-deb.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

echo "lintian $(basename "$deb"):"
# Tags of every level are shown; only errors fail.
lintian --fail-on error --display-info --pedantic "$deb" | sed 's/^/  /' || fail "lintian reports errors"

had_before=0
if installed; then
  had_before=1
  echo "dedevuru $(dpkg-query -W -f='${Version}' dedevuru) was installed before: replaced for the test"
fi
"${apt[@]}" install --reinstall --allow-downgrades "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get install failed"; }
installed || fail "not installed after apt-get install"
[ "$(dpkg-query -W -f='${Version}' dedevuru)" = "$version" ] || fail "another version is installed"

# The command, by its installed path.
out=$(/usr/bin/dedevuru --version)
[ "$out" = "dedevuru $version" ] || fail "dedevuru --version says '$out', the package is $version"
export SOURCE_DATE_EPOCH=1700000000
n=0
for src in tests/data/olex2rova/*.gz; do
  golden=${src%.gz}.gps
  /usr/bin/dedevuru olex-to-rova --overwrite "$src" "$tmp/out.gps" >/dev/null
  cmp "$tmp/out.gps" "$golden" || fail "the installed dedevuru converted $src differently"
  n=$((n + 1))
done
((n > 0)) || fail "no golden files in tests/data/olex2rova"
echo "dedevuru $version: $n golden files converted byte-exact"

# The window: its libraries are all there, and it starts (offscreen, in a
# home of its own, so nothing of the user's is read or written).
[ -x /usr/bin/dedevuru-gui ] || fail "/usr/bin/dedevuru-gui missing"
! ldd /usr/bin/dedevuru-gui | grep 'not found' || fail "dedevuru-gui misses libraries"
mkdir -p "$tmp/home"
status=0
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share \
  XDG_CACHE_HOME=$tmp/home/.cache XDG_RUNTIME_DIR=$tmp/home QT_QPA_PLATFORM=offscreen \
  timeout 5 /usr/bin/dedevuru-gui >"$tmp/gui.log" 2>&1 || status=$?
((status == 124)) || { cat "$tmp/gui.log"; fail "dedevuru-gui ended with $status instead of running"; }
echo "dedevuru-gui: starts"

desktop=/usr/share/applications/dedevuru-gui.desktop
[ -f "$desktop" ] || fail "$desktop missing"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "$desktop does not validate"
  echo "desktop entry: valid"
fi
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
sizes=$(cd /usr/share/icons/hicolor && ls -d */apps/"$icon".png | cut -d/ -f1 | sort -n | tr '\n' ' ')
for dir in $sizes; do
  got=$(file -b "/usr/share/icons/hicolor/$dir/apps/$icon.png" | sed -n 's/.*, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
  [ "$got" = "$dir" ] || fail "icon in $dir is $got"
done
echo "icons: scalable and $sizes"

for page in dedevuru dedevuru-gui; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done
echo "manual pages: dedevuru(1) and dedevuru-gui(1) render without warnings"

# Every link between the help pages leads to a page that is there.
html=/usr/share/doc/dedevuru/html
[ -f "$html/index.html" ] || fail "no help pages in $html"
for page in "$html"/*.html; do
  for target in $(grep -o 'href="[^"#:]*' "$page" | sed 's/^href="//' | sort -u); do
    [ -f "$html/$target" ] || fail "$(basename "$page") links to $target, which is missing"
  done
done
echo "help pages: $(ls "$html" | tr '\n' ' ')"

# Removal leaves nothing of the package behind.
"${apt[@]}" remove dedevuru >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get remove failed"; }
! installed || fail "still installed after apt-get remove"
left=()
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|p' | grep -v '/$')
if [ -e /usr/share/doc/dedevuru ]; then left+=(/usr/share/doc/dedevuru); fi
((${#left[@]} == 0)) || fail "left in /usr after removal: ${left[*]}"
echo "apt-get remove: nothing left"

if ((had_before)); then
  "${apt[@]}" install "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "reinstalling failed"; }
  echo "dedevuru $version installed again, as a dedevuru was before the test"
fi
echo "package-test-deb: all passed"
