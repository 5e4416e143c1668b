#!/bin/sh
# Builds the game in this checkout (build-release/) and starts it in the
# directory this script was called from, where its record files then go.
# Arguments go to the game (./run.sh --help); JOBS sets the build's jobs.
# The tools it needs are cmake, make, a C++ compiler and the terminfo
# header (ncurses' term.h); when one is missing it is installed with apt-get, but only as root
# on a system with dpkg.
set -eu
source_dir=$(cd "$(dirname "$0")" && pwd)
build_dir=$source_dir/build-release

have() { command -v "$1" >/dev/null 2>&1; }

compiler() {
  for name in "${CXX:-}" c++ g++ clang++; do
    [ -n "$name" ] && have "$name" && { echo "$name"; return 0; }
  done
  return 1
}

# The terminfo header, as the terminal backend includes it.
have_terminfo_header() {
  cxx=$(compiler) || return 1
  printf '#include <curses.h>\n#include <term.h>\nint main() { return setupterm(nullptr, 1, nullptr); }\n' |
    "$cxx" -x c++ -fsyntax-only - >/dev/null 2>&1
}

missing=""
have cmake || missing="$missing cmake,"
have make || missing="$missing make,"
compiler >/dev/null || missing="$missing a C++ compiler,"
compiler >/dev/null && ! have_terminfo_header && missing="$missing the terminfo header (term.h),"
missing=${missing%,}
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ] && have dpkg && have apt-get; then
    echo "installing the build tools: cmake make g++ pkg-config libncurses-dev" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq cmake make g++ pkg-config libncurses-dev >/dev/null
  else
    echo "run.sh: missing to build the game:$missing" >&2
    if have dpkg; then
      echo "install them as root: apt-get install cmake make g++ pkg-config libncurses-dev" >&2
    fi
    exit 1
  fi
fi

cmake -S "$source_dir" --preset release >/dev/null  # into $build_dir
cmake --build "$build_dir" -j"${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target yunjie >/dev/null
exec "$build_dir/yunjie" "$@"
