#!/bin/sh
# Builds everything with the sanitizers (GCC) and runs every test: unit tests,
# the terminal tests in tmux, the install tree and the Debian package, the
# Windows build under Wine and the web page in chromium; builds with Clang too
# and runs its unit tests. Both builds treat a warning as an error.
#
# Usage: ./test.sh        everything
#        ./test.sh fast   the GCC build's unit and terminal (end-to-end) tests only
set -eu
cd "$(dirname "$0")"
case "${1:-all}" in
  all) fast=false ;;
  fast) fast=true ;;
  *) echo "usage: $0 [fast]" >&2; exit 2 ;;
esac
if $fast; then
  # shellcheck disable=SC2046  # one word a package
  sh tools/ensure-packages.sh $(sh tools/packages.sh build terminal)
else
  # The 32-bit Windows build runs under Debian's wine32, an i386 package.
  if [ "$(id -u)" -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  # shellcheck disable=SC2046  # one word a package
  sh tools/ensure-packages.sh $(sh tools/packages.sh build terminal install windows)
fi
sh tools/ensure-locales.sh
jobs=${JOBS:-$(nproc)}
# The builds are those of CMakePresets.json: test (GCC, sanitizers) and clang.
cmake --preset test >/dev/null
cmake --build --preset test -j"$jobs"
# The unit tests first, alone: their verdict comes in seconds, where CTest
# would start the long end-to-end tests first and give it last.
(cd build-test && ctest --output-on-failure --no-tests=error -j"$jobs" -L '^unit$')
if $fast; then
  (cd build-test && ctest --output-on-failure --no-tests=error -j"$jobs" -L '^e2e$')
  echo "unit and end-to-end tests passed"
  exit 0
fi
(cd build-test && ctest --output-on-failure --no-tests=error -j"$jobs" -LE '^unit$')
cmake --preset clang >/dev/null
cmake --build --preset clang -j"$jobs"
(cd build-clang && ctest --output-on-failure --no-tests=error -j"$jobs" -L unit)
sh tools/windows-check.sh
sh tools/web-check.sh
echo "all tests passed"
