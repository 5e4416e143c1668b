#!/bin/sh
# Builds everything with the sanitizers and runs every test: unit tests, the
# terminal tests in tmux, and the Windows build under Wine.
set -eu
cd "$(dirname "$0")"
# The 32-bit Windows build runs under Debian's wine32, an i386 package.
if [ "$(id -u)" -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
sh tools/ensure-packages.sh cmake g++ make pkg-config libncurses-dev libgtest-dev libbenchmark-dev \
  tmux python3 locales luit xfonts-encodings strace mingw-w64 wine wine64 wine32:i386
sh tools/ensure-locales.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DYUNJIE_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)"
(cd build-test && ctest --output-on-failure -j"$(nproc)")
sh tools/windows-check.sh
echo "all tests passed"
