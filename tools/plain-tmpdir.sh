#!/bin/sh
# Makes a new folder for a build and prints its path: under TMPDIR where its
# path holds only the characters that dpkg-buildflags takes into its
# -ffile-prefix-map (letters, digits and -+:.~/_), else under /tmp. A build
# whose path is mapped to "." writes no trace of its folder into what it makes,
# and a path with a blank would be split by CMake's flags.
#
# Usage: sh tools/plain-tmpdir.sh NAME   (the folder is NAME.XXXXXX)
set -eu
case ${TMPDIR:-/tmp} in
  *[!-+:.0-9a-zA-Z~/_]*) base=/tmp ;;
  *) base=${TMPDIR:-/tmp} ;;
esac
mktemp -d "$base/$1.XXXXXX"
