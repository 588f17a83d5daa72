#!/usr/bin/env bash
# Builds the Debian package dist/dedevuru_<version>_amd64.deb from a release
# build of its own (configured here when BUILD_DIR has none yet).
# Usage: scripts/package-deb.sh [BUILD_DIR] [DIST_DIR]   (build-package, dist)
#  - the version is the project()'s VERSION, read from the build's cache;
#  - the files are those of the CMake install rules (programs, desktop entry,
#    icons, help pages, manual pages), installed into a staging folder,
#    stripped, with the copyright and a changelog in the documentation folder
#    and the help pages registered with doc-base;
#  - Depends comes from dpkg-shlibdeps on the two programs;
#  - SOURCE_DATE_EPOCH (default: the time of the last commit) dates the
#    changelog and the files, so the same tree gives the same package.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${1:-build-package}
dist=${2:-dist}
jobs=${JOBS:-2}
maintainer=${DEB_MAINTAINER:-Marvane <packages@marvane.example>}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

# RelWithDebInfo: the warning-free optimised build of `make build` (the
# debugging data goes with the stripping below), with Debian's hardening
# flags (stack protector, fortified functions, read-only relocations).
if [ ! -f "$build/CMakeCache.txt" ]; then
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS="$LDFLAGS" cmake -S . -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DDEDEVURU_WERROR=ON -DDEDEVURU_GUI=ON \
    -DDEDEVURU_TESTS=OFF -DDEDEVURU_BENCH=OFF
fi
cmake --build "$build" -j "$jobs"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package-deb: no project version in $build/CMakeCache.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

stage=$(cd "$build" && pwd)/deb/root
rm -rf "${stage%/root}"
mkdir -p "$stage/DEBIAN"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
for exe in dedevuru dedevuru-gui; do
  [ -x "$stage/usr/bin/$exe" ] || { echo "package-deb: $exe was not built (is the window on?)" >&2; exit 1; }
  # As dh_strip does for programs.
  strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/$exe"
done

doc=$stage/usr/share/doc/dedevuru
install -d "$doc"
install -m 0644 packaging/debian/copyright "$doc/copyright"
{
  printf 'dedevuru (%s) unstable; urgency=medium\n\n' "$version"
  printf '  * Release %s of the ROVA Olex File Converter.\n\n' "$version"
  printf ' -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n > "$doc/changelog.gz"
gzip -9n "$stage"/usr/share/man/man1/*.1
# The help pages in the system's documentation index.
install -D -m 0644 packaging/debian/doc-base "$stage/usr/share/doc-base/dedevuru.dedevuru"

# Owner root (dpkg-deb --root-owner-group); permissions as Debian wants them,
# whatever the umask of the build was.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage"/usr/bin/*

# dpkg-shlibdeps reads the package's name from a debian/control of its own.
work=${stage%/root}/work
mkdir -p "$work/debian"
printf 'Source: dedevuru\n\nPackage: dedevuru\nArchitecture: any\n' > "$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -e"$stage/usr/bin/dedevuru" -e"$stage/usr/bin/dedevuru-gui" 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@MAINTAINER@|$maintainer|" \
    -e "s|@SIZE@|$size|" -e "s|@DEPENDS@|$depends|" packaging/debian/control.in > "$stage/DEBIAN/control"
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -newermt "@$SOURCE_DATE_EPOCH" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$dist"
deb=$dist/dedevuru_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package-deb: $deb"
dpkg-deb --field "$deb" Version Depends Installed-Size | sed 's/^/  /'
