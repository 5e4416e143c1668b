#!/bin/sh
# Builds everything with the sanitizers (GCC) and runs every test: unit tests,
# the terminal tests in tmux, the install tree and the Debian package, the
# Windows build under Wine and the web page in chromium; builds with Clang too
# and runs its unit tests. Both builds treat a warning as an error.
set -eu
cd "$(dirname "$0")"
# The 32-bit Windows build runs under Debian's wine32, an i386 package.
if [ "$(id -u)" -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
# luit comes with x11-utils: the standalone luit package would remove x11-utils and chromium.
sh tools/ensure-packages.sh cmake g++ clang make pkg-config libncurses-dev libgtest-dev libbenchmark-dev libvterm-dev \
  tmux python3 locales x11-utils xfonts-encodings strace mingw-w64 wine wine64 wine32:i386
# The install and package tests: dpkg-shlibdeps, groff, desktop-file-validate,
# lintian, and rsvg-convert for the Windows icon.
sh tools/ensure-packages.sh dpkg-dev groff-base desktop-file-utils lintian librsvg2-bin
sh tools/ensure-locales.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-test -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug -DYUNJIE_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build-test -j"$jobs"
(cd build-test && ctest --output-on-failure -j"$jobs")
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build-clang -j"$jobs"
(cd build-clang && ctest --output-on-failure -j"$jobs" -L unit)
sh tools/windows-check.sh
sh tools/web-check.sh
echo "all tests passed"
