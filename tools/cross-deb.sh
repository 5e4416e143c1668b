#!/bin/sh
# Cross-builds the Debian package for arm64 or armhf as Debian does: dpkg-buildpackage
# -a ARCH (tools/build-deb.sh) with Debian's cross toolchain and the :ARCH build
# dependencies, the binary package alone, without its unit tests (nocheck: they
# do not run on this machine; tools/check-foreign.sh runs them under qemu-user).
# Puts yunjie_<version>_ARCH.deb into DIST_DIR and the build's other files
# (.changes, .buildinfo, debugging symbols) into WORK_DIR; prints the .deb's path.
#
# Usage: tools/cross-deb.sh arm64|armhf DIST_DIR WORK_DIR
set -eu
[ $# -eq 3 ] || { echo "usage: $0 arm64|armhf DIST_DIR WORK_DIR" >&2; exit 2; }
case $1 in
  arm64 | armhf) ;;
  *) echo "cross-deb: no cross build for $1 (arm64 or armhf)" >&2; exit 2 ;;
esac
tools=$(cd "$(dirname "$0")" && pwd)
sh "$tools/ensure-foreign.sh"
mkdir -p "$2"
deb=$(DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" sh "$tools/build-deb.sh" "$3" -a "$1" -B -Pnocheck)
cp "$deb" "$2/"
echo "$2/$(basename "$deb")"
