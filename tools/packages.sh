#!/bin/sh
# Prints the Debian packages of the groups of tools/packages.txt named as
# arguments, each once, on one line; "all" names every group but npm, which
# the web page's build installs only where no npm is on the PATH.
#
# Usage: sh tools/packages.sh GROUP...   e.g. sh tools/packages.sh build terminal
set -eu
list="$(dirname "$0")/packages.txt"
[ $# -gt 0 ] || { echo "usage: $0 GROUP..." >&2; exit 2; }
awk -v wanted=" $* " '
  /^[[:space:]]*(#|$)/ { next }
  { known[$1] = 1 }
  index(wanted, " " $1 " ") || (index(wanted, " all ") && $1 != "npm") {
    found[$1] = 1
    for (i = 2; i <= NF; i++) if (!seen[$i]++) printf "%s%s", (n++ ? " " : ""), $i
  }
  END {
    print ""
    split(wanted, names, " ")
    for (i in names) if (names[i] != "all" && !(names[i] in known)) {
      print "packages.sh: no group " names[i] " in " FILENAME > "/dev/stderr"; bad = 1
    }
    exit bad
  }' "$list"
