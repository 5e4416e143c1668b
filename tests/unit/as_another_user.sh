#!/bin/sh
# Runs the unit tests that a GoogleTest filter names as a user who is not the
# superuser, for whom file permissions hold: as the user running this, or, for
# root, as nobody through setpriv. Exits 77 (skipped) when neither can be had.
# Usage: as_another_user.sh path/to/unit_tests FILTER [EMULATOR...]
# An emulator (a cross build's, such as qemu-aarch64-static -L SYSROOT) runs
# the program.
set -u
program=$1
filter=$2
shift 2
if [ "$(id -u)" -eq 0 ]; then
  if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
    echo "SKIP: no setpriv or no user nobody to run as"
    exit 77
  fi
  group=$(id -gn nobody)
  as_nobody() { setpriv --reuid=nobody --regid="$group" --clear-groups "$@"; }
  # A copy that nobody may run, wherever the build lies.
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  chmod 755 "$copy"
  cp "$program" "$copy/"
  program=$copy/$(basename "$program")
  if ! as_nobody test -x "$program"; then
    echo "SKIP: nobody may not run $program"
    exit 77
  fi
  output=$(cd / && TMPDIR=/tmp as_nobody "$@" "$program" --gtest_filter="$filter" 2>&1)
else
  output=$("$@" "$program" --gtest_filter="$filter" 2>&1)
fi
status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || exit "$status"
# A user without privileges cannot write into a directory without write access:
# a test that skipped did not show what it is for.
if printf '%s\n' "$output" | grep -q '^\[  SKIPPED \]'; then
  echo "FAIL: a test skipped as $(id -un) or nobody"
  exit 1
fi
if ! printf '%s\n' "$output" | grep -q '^\[  PASSED  \]'; then
  echo "FAIL: no test ran"
  exit 1
fi
