#!/bin/sh
# Checks the Windows console build: cross-compiles the 32-bit and the 64-bit
# yunjie.exe with mingw-w64 (warnings clean, statically linked: only system
# DLLs imported), and runs each build's unit tests under Wine through CTest
# and the Wine smoke test of its game in tmux and in Wine's console window
# (on a display of its own, Xvfb). Exits nonzero on any failure.
#
# Usage: tools/windows-check.sh   (from anywhere; builds afresh in build-win32 and
# build-win64, so that every warning shows)

set -u
# Wine names the Unix files in the character set of the locale (the C locale
# of a bare login can hold no Chinese file name), and the build's warnings are
# looked for in English.
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-6}
check_name=windows-check
. "$root/tools/check_list.sh"

for tool in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump wine wineboot wineserver wineconsole Xvfb tmux python3 cmake ctest; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "windows-check: FAIL: $tool is not installed"
    exit 1
  fi
done

. "$root/tools/system_dlls.sh"

build() {  # build <dir> <preset of CMakePresets.json> <label>
  dir=$root/$1
  mkdir -p "$dir"
  log=$dir/windows-check.log
  if ! cmake -S "$root" --preset "$2" >"$log" 2>&1 || ! cmake --build "$dir" -j"$jobs" --clean-first >>"$log" 2>&1; then
    tail -n 40 "$log"
    fail "$3 build ($1)"
    return 1
  fi
  if grep -q 'warning:' "$log"; then
    grep 'warning:' "$log"
    fail "$3 build has warnings"
  else
    pass "$3 build ($1/yunjie.exe), no warnings"
  fi
  imports=$(x86_64-w64-mingw32-objdump -p "$dir/yunjie.exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  foreign=$(echo "$imports" | tr 'A-Z' 'a-z' | grep -Ev "$system_dll")
  if [ -n "$foreign" ]; then
    fail "$3 yunjie.exe imports non-system DLLs: $foreign"
  else
    pass "$3 yunjie.exe imports only system DLLs: $(echo $imports)"
  fi
}

# Runs a build's unit tests and the smoke test of its yunjie.exe under Wine.
run_under_wine() {  # run_under_wine <dir> <label>
  # The unit tests run in a Wine prefix of their own, removed afterwards. Its
  # server stays until killed: one that ends with the last program of a test
  # can still be going away when the next test's program connects to it.
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/yunjie-wine-ctest.XXXXXX")
  if WINEPREFIX=$prefix wineserver -p && WINEPREFIX=$prefix WINEDEBUG=-all wineboot --init >/dev/null 2>&1 &&
     WINEPREFIX=$prefix WINEDEBUG=-all ctest --test-dir "$root/$1" -L unit --output-on-failure; then
    pass "$2 unit tests under Wine (ctest -L unit)"
  else
    fail "$2 unit tests under Wine (ctest -L unit)"
  fi
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  rm -rf "$prefix"

  if python3 "$root/tests/wine/smoke.py" "$root/$1/yunjie.exe"; then
    pass "$2 Wine smoke test of yunjie.exe in tmux and in Wine's console window (tests/wine/smoke.py)"
  else
    fail "$2 Wine smoke test of yunjie.exe in tmux and in Wine's console window (tests/wine/smoke.py)"
  fi
}

# The 32-bit exe needs Debian's wine32:i386 beside wine64.
if build build-win32 windows-32 "32-bit"; then
  run_under_wine build-win32 "32-bit"
fi
if build build-win64 windows-64 "64-bit"; then
  run_under_wine build-win64 "64-bit"
fi

finish_checks
