#!/bin/sh
# Makes the Debian package ferrow_<version>_<arch>.deb from a finished build:
# the components common and games of its install, in the paths of the Debian
# games policy, with the binary stripped, the dependencies worked out from it
# by dpkg-shlibdeps, and the changelog, copyright and checksums Debian wants.
#   make_deb.sh BUILD_DIRECTORY OUTPUT_DIRECTORY    prints the package's path
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
output=$(cd "$2" && pwd)

fail() {
  echo "make_deb: $*" >&2
  exit 1
}

for tool in cmake dpkg-deb dpkg-shlibdeps strip gzip md5sum; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

version=$(sed -n '1s/^ferrow (\([^)]*\)).*/\1/p' "$here/changelog")
[ -n "$version" ] || fail "no version on the first line of $here/changelog"
architecture=$(dpkg --print-architecture)
package="$output/ferrow_${version}_${architecture}.deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

for component in common games; do
  DESTDIR="$root" cmake --install "$build" --prefix /usr --component "$component" >/dev/null
done
[ -x "$root/usr/games/ferrow" ] && [ -x "$root/usr/lib/games/ferrow/ferrow" ] ||
  fail "the install of $build lacks the game"

# What a package holds: no debugging symbols, no build notes, regular modes.
binaries=""
for program in ferrow ferrow-submit ferrow-board ferrow-board-verify; do
  binaries="$binaries $root/usr/lib/games/ferrow/$program"
done
# shellcheck disable=SC2086
strip --remove-section=.comment --remove-section=.note --strip-unneeded $binaries
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
# shellcheck disable=SC2086
chmod 0755 "$root/usr/games/ferrow" "$root/usr/games/ferrow-board" $binaries

# dpkg-shlibdeps reads the package's name from a control file in debian/.
mkdir -p "$work/debian" "$root/DEBIAN"
printf 'Source: ferrow\n\nPackage: ferrow\nArchitecture: any\n' >"$work/debian/control"
libraries=$(cd "$work" && dpkg-shlibdeps -O $(for binary in $binaries; do printf ' -e%s' "$binary"; done) 2>"$work/shlibdeps.log") ||
  fail "dpkg-shlibdeps: $(cat "$work/shlibdeps.log")"
libraries=${libraries#shlibs:Depends=}
[ -n "$libraries" ] || fail "dpkg-shlibdeps found no libraries"

size=$(du -sk --apparent-size "$root/usr" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCHITECTURE@/$architecture/" \
  -e "s/@INSTALLED_SIZE@/$size/" -e "s/@LIBRARIES@/$libraries/" \
  "$here/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
