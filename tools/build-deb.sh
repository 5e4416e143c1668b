#!/bin/sh
# Builds the Debian package in the build folder given (build-deb by default):
# a release build installed into /usr with the binary in /usr/games, libtinfo
# linked shared, compiled with the hardening flags that dpkg-buildflags gives
# (every one of them: bindnow too), packed by CPack, its dependencies found by
# dpkg-shlibdeps. Prints the package's path.
#
# YUNJIE_MAINTAINER sets the package's Maintainer field ("Name <address>");
# without it the placeholder of cmake/install.cmake stays. SOURCE_DATE_EPOCH,
# when set, gives every file in the package that time (tools/release.sh).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-deb}
# dpkg-buildflags maps the folder it runs in to "." in the debugging paths:
# the source folder's name then leaves no trace in the build.
flags() { (cd "$source_dir" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
set -- -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
if [ -n "${YUNJIE_MAINTAINER:-}" ]; then
  set -- "$@" -DCPACK_PACKAGE_CONTACT="$YUNJIE_MAINTAINER"
fi
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DYUNJIE_DEBIAN_PACKAGE=ON -DYUNJIE_TESTS=OFF -DYUNJIE_BENCH=OFF -DYUNJIE_SANITIZE=OFF "$@" >/dev/null
cmake --build "$build_dir" -j"${JOBS:-4}" --target yunjie >/dev/null
(cd "$build_dir" && rm -f yunjie_*.deb && cpack -G DEB >/dev/null)
ls "$build_dir"/yunjie_*.deb
