#!/bin/sh
# Prints the project's version, project(yunjie VERSION …) of CMakeLists.txt,
# for the release scripts.
set -eu
version=$(sed -n 's/^project(yunjie VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
[ -n "$version" ] || { echo "version.sh: CMakeLists.txt names no version" >&2; exit 1; }
echo "$version"
