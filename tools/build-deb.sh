#!/bin/sh
# Builds the Debian source and binary packages as Debian builds them,
# dpkg-buildpackage over debian/, from a clean copy of the checkout
# (tools/clean-copy.sh: what git has, the modes of umask 022) in a folder of a
# plain path (tools/plain-tmpdir.sh): dpkg-buildflags maps the build's path to
# "." only in such a path, and only then do two builds make the same bytes. Puts into OUT_DIR
# (build-deb by default) yunjie_<version>.dsc and .tar.xz,
# yunjie_<version>_<arch>.deb and the build's .changes, .buildinfo and
# debugging symbols (yunjie-dbgsym), and prints the .deb's path.
#
# Usage: tools/build-deb.sh [OUT_DIR [dpkg-buildpackage options...]]
#   The options go to dpkg-buildpackage after "-us -uc": -b for the binary
#   package alone, -a arm64 for a cross build, -Pnocheck for no unit tests.
# YUNJIE_MAINTAINER ("Name <address>") names the maintainer in place of the
# placeholder of debian/control and debian/changelog. SOURCE_DATE_EPOCH, when
# set, gives every file that time (by default: the changelog's date).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out_dir=${1:-$source_dir/build-deb}
[ $# -gt 0 ] && shift
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)

scratch=$(sh "$source_dir/tools/plain-tmpdir.sh" yunjie-deb)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/yunjie-$version
sh "$source_dir/tools/clean-copy.sh" "$source_dir" "$tree"

if [ -n "${YUNJIE_MAINTAINER:-}" ]; then
  sed -i "s/^Maintainer: .*/Maintainer: $YUNJIE_MAINTAINER/" "$tree/debian/control"
  sed -i "0,/^ -- .*  /s/^ -- .*  / -- $YUNJIE_MAINTAINER  /" "$tree/debian/changelog"
fi

# JOBS (4 by default) is how many compilers and tests run at once.
export DEB_BUILD_OPTIONS="parallel=${JOBS:-4}${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
(cd "$tree" && dpkg-buildpackage -us -uc "$@") >&2
rm -f "$out_dir"/yunjie_* "$out_dir"/yunjie-dbgsym_*
for file in "$scratch"/yunjie_* "$scratch"/yunjie-dbgsym_*; do
  case $file in *.dsc | *.tar.* | *.deb | *.changes | *.buildinfo) cp "$file" "$out_dir/" ;; esac
done
ls "$out_dir"/yunjie_*.deb
