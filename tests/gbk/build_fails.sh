#!/bin/sh
# A literal that GBK cannot hold stops the build, and the compiler's message
# names the file and line of the literal and what is wrong with it.
# Usage: build_fails.sh <c++ compiler> <source dir>
set -u
compiler=$1
root=$2
output=$("$compiler" -std=c++17 -fsyntax-only -I"$root/src" "$root/tests/gbk/unheld_character.cpp" 2>&1)
status=$?
fail() { echo "$output"; echo "build_fails.sh: $1"; exit 1; }
[ "$status" -ne 0 ] || fail "the literal compiled"
echo "$output" | grep -q 'unheld_character\.cpp:4:' || fail "no message names unheld_character.cpp line 4"
echo "$output" | grep -q 'this_character_has_no_gbk_code' || fail "no message says the character has no GBK code"
echo "build_fails.sh: the literal stops the build at unheld_character.cpp:4"
