#!/bin/sh
# Runs the unit tests of the GCC test build (build-test) and of the Windows
# builds (build-win32, build-win64) once more as a user who is not root, from
# a login shell of that user: its own home, its locale, /tmp as anyone has it.
# Some tests skip as root, for whom no directory is unwritable. Run as root
# after ./test.sh; makes the user ($YUNJIE_TEST_USER, yunjie-tester unless
# set) where there is none. Exits nonzero on any failure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "unprivileged-check: run it as root; as any other user, run the tests themselves" >&2
  exit 1
fi
user=${YUNJIE_TEST_USER:-yunjie-tester}
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --create-home --shell /bin/sh "$user"
fi

# The test programs, copied where the user may run them: the checkout may be
# in a folder that only root can enter.
work=$(mktemp -d "${TMPDIR:-/tmp}/yunjie-unprivileged.XXXXXX")
trap 'rm -rf "$work"' EXIT
for build in build-test build-win32 build-win64; do
  mkdir "$work/$build"
  for program in "$root/$build/tests/"*_tests "$root/$build/tests/"*_tests.exe; do  # the GoogleTest programs
    if [ -f "$program" ]; then
      cp "$program" "$work/$build/"
    fi
  done
  if [ -z "$(ls "$work/$build")" ]; then
    echo "unprivileged-check: FAIL: no test programs in $build (run ./test.sh first)"
    exit 1
  fi
done
chown -R "$user:" "$work"

# As the user: each program in a folder of its own, the Windows ones in a Wine
# prefix of their own made afresh, with a server that stays until the end (as
# in tools/windows-check.sh), in the locale the CTest tests give them
# (tests/CMakeLists.txt): Wine names the Unix files in the locale's character
# set, and the C locale of a bare login holds no Chinese file name.
cat >"$work/run.sh" <<'INNER'
set -u
work=$1
failures=0
[ "$(id -u)" -ne 0 ] || { echo "unprivileged-check: FAIL: the tests run as root"; exit 1; }
for build in build-test build-win32 build-win64; do
  cd "$work/$build"
  wine=""
  case $build in
    build-win*)
      export WINEPREFIX="$work/$build/prefix" WINEDEBUG=-all LC_ALL=C.UTF-8
      mkdir "$WINEPREFIX" && wineserver -p && wineboot --init >/dev/null 2>&1 || { echo "unprivileged-check: FAIL: wineboot for $build"; exit 1; }
      wine=wine ;;
  esac
  for program in *_tests *_tests.exe; do
    [ -f "$program" ] || continue
    if $wine "./$program" --gtest_brief=1 >"$program.log" 2>&1; then
      echo "unprivileged-check: ok: $build/$program ($(grep -E '^\[ *(PASSED|SKIPPED) *\]' "$program.log" | tr -s ' ' | tr '\n' ' '))"
    else
      cat "$program.log"
      echo "unprivileged-check: FAIL: $build/$program"
      failures=$((failures + 1))
    fi
  done
  if [ -n "$wine" ]; then
    wineserver -k >/dev/null 2>&1
    unset WINEPREFIX WINEDEBUG LC_ALL
  fi
done
exit "$failures"
INNER
if su - "$user" -s /bin/sh -c "sh '$work/run.sh' '$work'"; then
  echo "unprivileged-check: all passed as $user"
else
  echo "unprivileged-check: failures as $user"
  exit 1
fi
