#!/bin/sh
# Builds the Debian package in the build folder given (build-deb by default):
# a release build installed into /usr with the binary in /usr/games, packed by
# CPack, its dependencies found by dpkg-shlibdeps. Prints the package's path.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-deb}
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DYUNJIE_INSTALL_GAMES=ON -DYUNJIE_TESTS=OFF -DYUNJIE_BENCH=OFF -DYUNJIE_SANITIZE=OFF >/dev/null
cmake --build "$build_dir" -j"${JOBS:-4}" --target yunjie >/dev/null
(cd "$build_dir" && rm -f yunjie_*.deb && cpack -G DEB >/dev/null)
ls "$build_dir"/yunjie_*.deb
