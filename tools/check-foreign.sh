#!/bin/sh
# Checks a download built for another machine as its user gets it, running its
# game under qemu-user (called by name: binfmt may not be registered here):
#
#   tools/check-foreign.sh deb arm64|armhf FILE.deb
#     the package's fields (Architecture, Depends naming the package of every
#     library the game loads), lintian --pedantic -I with no tag at all, its
#     AppStream metainfo (appstreamcli validate-tree --pedantic);
#     unpacked with dpkg -x, its game's --version and start screen (the
#     end-to-end test of the start screen, in tmux) under qemu; and the unit
#     tests, cross-built with Debian's compiler flags for that architecture,
#     under qemu (ctest -L unit).
#   tools/check-foreign.sh tarball x86_64|aarch64 FILE.tar.gz
#     its files; the game a static program of that architecture (no program
#     interpreter, no shared library needed) and stripped; then started in a
#     tree that holds nothing but the game and a terminfo database (no shared
#     library at all, chroot), for --version and the start screen in tmux;
#     aarch64 under qemu, whose static build is put in the tree beside it.
#     The chroot needs root, or a user namespace (unshare -r); without either
#     those two checks are skipped and said so.
#
# Each check says a line as it passes, fails or is skipped; exits nonzero when
# one failed.
set -u
[ $# -eq 3 ] || { echo "usage: $0 deb arm64|armhf FILE.deb | tarball x86_64|aarch64 FILE.tar.gz" >&2; exit 2; }
kind=$1
arch=$2
file=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
root=$(cd "$(dirname "$0")/.." && pwd)
check_name="check-foreign $kind $arch"
. "$root/tools/check_list.sh"
sh "$root/tools/ensure-foreign.sh" || exit 1
version=$(sh "$root/tools/version.sh")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/yunjie-check-foreign.XXXXXX")
chmod 755 "$scratch"  # a chroot's game runs from here
trap 'rm -rf "$scratch"' EXIT

case $arch in
  x86_64) machine="Advanced Micro Devices X86-64"; qemu="" ;;
  aarch64 | arm64) machine=AArch64; qemu=qemu-aarch64-static; triplet=aarch64-linux-gnu ;;
  armhf) machine=ARM; qemu=qemu-arm-static; triplet=arm-linux-gnueabihf ;;
  *) echo "$check_name: no such architecture" >&2; exit 2 ;;
esac

# The game's --version, run by the command given.
check_version() {  # what, command...
  what=$1
  shift
  answer=$(LC_ALL=C "$@" --version </dev/null 2>&1)
  if [ "$answer" = "yunjie (云阶叠星谣) $version" ]; then
    pass "$what answers --version with $version"
  else
    fail "$what answers --version with \"$answer\""
  fi
}

# The start screen in tmux, of the game that the wrapper script given starts.
check_start_screen() {  # what, wrapper
  if (cd "$scratch" && YUNJIE_E2E_ONLY=test_start_screen_items python3 "$root/tests/e2e/test_start_screen.py" "$2") \
    >"$scratch/start-screen.log" 2>&1; then
    pass "$1 shows its start screen in tmux (tests/e2e/test_start_screen.py)"
  else
    sed 's/^/  /' "$scratch/start-screen.log"
    fail "$1 does not show its start screen in tmux"
  fi
}

check_elf_machine() {  # what, program
  if readelf -h "$2" | grep -q "Machine: *$machine\$"; then
    pass "$1 is built for $machine"
  else
    fail "$1 is not built for $machine: $(readelf -h "$2" | sed -n 's/^ *Machine: *//p')"
  fi
}

check_deb() {
  case $(basename "$file") in
    "yunjie_${version}_$arch.deb") pass "the package is named yunjie_${version}_$arch.deb" ;;
    *) fail "the package is named $(basename "$file"), not yunjie_${version}_$arch.deb" ;;
  esac
  field=$(dpkg-deb -f "$file" Architecture)
  [ "$field" = "$arch" ] && pass "Architecture: $arch" || fail "Architecture: $field, not $arch"
  # As Debian's archive checks it (the .changes, where there is one beside it, names the .deb too).
  changes=${file%.deb}.changes
  [ -f "$changes" ] || changes=$file
  lint=$(lintian --pedantic -I -E "$changes" 2>/dev/null)
  if [ -z "$lint" ]; then
    pass "lintian --pedantic -I -E $(basename "$changes"): no tag"
  else
    echo "$lint" | sed 's/^/  lintian: /'
    fail "lintian reports on $(basename "$changes")"
  fi

  dpkg -x "$file" "$scratch/root"
  game=$scratch/root/usr/games/yunjie
  check_elf_machine "the package's game" "$game"
  # Every library that the game loads comes from a package that Depends names (the :ARCH libraries of this
  # machine's multiarch folders, which the game runs with under qemu).
  depends=$(dpkg-deb -f "$file" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/ //g')
  unnamed=""
  for library in $(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    [ "$library" = "$(basename "$(readelf -l "$game" | sed -n 's/.*interpreter: \(.*\)\]/\1/p')")" ] && continue
    owner=$(dpkg -S "/lib/$triplet/$library" "/usr/lib/$triplet/$library" 2>/dev/null | sed -n '1s/:.*//p')
    echo "$depends" | grep -qx "$owner" || unnamed="$unnamed $library ($owner)"
  done
  if [ -z "$unnamed" ]; then
    pass "Depends ($(dpkg-deb -f "$file" Depends)) names every library the game loads"
  else
    fail "Depends does not name the package of$unnamed"
  fi
  # What a software centre reads of it: the AppStream metainfo beside the desktop entry it launches.
  appstream=$(appstreamcli validate-tree --no-net --pedantic "$scratch/root/usr" 2>&1)
  if [ -f "$scratch/root/usr/share/metainfo/org.example.yunjie.metainfo.xml" ] &&
    ! echo "$appstream" | grep -q '^ *[EWIP]: '; then
    pass "its AppStream metainfo passes appstreamcli validate-tree --pedantic"
  else
    echo "$appstream" | sed 's/^/  /'
    fail "its AppStream metainfo is missing or appstreamcli validate-tree reports on it"
  fi
  check_version "the package's game under $qemu" "$qemu" "$game"
  printf '#!/bin/sh\nexec %s '"'"'%s'"'"' "$@"\n' "$qemu" "$game" >"$scratch/game.sh"
  chmod 755 "$scratch/game.sh"
  check_start_screen "the package's game under $qemu" "$scratch/game.sh"

  # The unit tests, built as the package builds (dpkg-buildflags for that architecture, all hardening), with
  # warnings as errors, and run under qemu through CTest's emulator (cmake/$triplet.cmake).
  build=$scratch/unit-tests
  flags() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-architecture -q -a"$arch" -c dpkg-buildflags \
    --get "$1" 2>/dev/null); }
  if cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$triplet.cmake" -DCMAKE_BUILD_TYPE=None \
    -DYUNJIE_DEBIAN_PACKAGE=ON -DYUNJIE_BENCH=OFF -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS) -Werror" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >"$scratch/unit-tests.log" 2>&1 &&
    cmake --build "$build" -j"${JOBS:-4}" >>"$scratch/unit-tests.log" 2>&1 &&
    (cd "$build" && ctest -L unit -j"${JOBS:-4}" --output-on-failure) >>"$scratch/unit-tests.log" 2>&1; then
    pass "the unit tests built for $arch pass under $qemu ($(grep 'tests passed' "$scratch/unit-tests.log"))"
  else
    tail -n 40 "$scratch/unit-tests.log" | sed 's/^/  /'
    fail "the unit tests built for $arch under $qemu"
  fi
}

check_tarball() {
  name=yunjie-$version-linux-$arch
  case $(basename "$file") in
    "$name.tar.gz") pass "the tarball is named $name.tar.gz" ;;
    *) fail "the tarball is named $(basename "$file"), not $name.tar.gz" ;;
  esac
  listed=$(tar -tzf "$file" | sort | tr '\n' ' ')
  expected="$name/ $name/LICENSE $name/README.txt $name/THIRD-PARTY.txt $name/man/ $name/man/man6/"
  expected="$expected $name/man/man6/yunjie.6 $name/man/zh_CN/ $name/man/zh_CN/man6/ $name/man/zh_CN/man6/yunjie.6"
  expected="$expected $name/yunjie "
  if [ "$listed" = "$expected" ]; then
    pass "the tarball holds $expected"
  else
    fail "the tarball holds $listed, expected $expected"
  fi
  mkdir "$scratch/unpacked"
  tar -xzf "$file" -C "$scratch/unpacked"
  game=$scratch/unpacked/$name/yunjie
  check_elf_machine "the tarball's game" "$game"
  interpreter=$(readelf -l "$game" | sed -n 's/.*interpreter: \(.*\)\]/\1/p')
  needed=$(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  if [ -z "$interpreter$needed" ]; then
    pass "the tarball's game is static: no program interpreter, no shared library needed"
  else
    fail "the tarball's game is not static: interpreter ${interpreter:-none}, needs ${needed:-nothing}"
  fi
  if readelf -S "$game" | grep -q '\.symtab'; then
    fail "the tarball's game is not stripped"
  else
    pass "the tarball's game is stripped ($(wc -c <"$game") bytes)"
  fi
  grep -q "$version" "$scratch/unpacked/$name/README.txt" && pass "README.txt names $version" ||
    fail "README.txt does not name $version"

  # A tree with the game, a terminfo database and (for aarch64) the static emulator: nothing else.
  tree=$scratch/tree
  mkdir -p "$tree/lib"
  cp "$game" "$tree/yunjie"
  cp -R /lib/terminfo "$tree/lib/terminfo"
  set -- /yunjie
  if [ -n "$qemu" ]; then
    cp "$(command -v "$qemu")" "$tree/$qemu"
    set -- "/$qemu" /yunjie
  fi
  shared=$(find "$tree" -name '*.so*' | sed "s|^$tree||")
  for program in "$tree/yunjie" ${qemu:+"$tree/$qemu"}; do
    readelf -d "$program" | grep -q '(NEEDED)' && shared="${shared:+$shared, }$(basename "$program") needs some"
  done
  if [ -z "$shared" ]; then
    pass "the bare tree holds no shared library: $(cd "$tree" && find . -maxdepth 1 ! -name . | sort | tr '\n' ' ')"
  else
    fail "the bare tree holds shared libraries: $shared"
  fi
  if [ "$(id -u)" -eq 0 ]; then
    enter="chroot"
  elif unshare -r true 2>/dev/null; then
    enter="unshare -r chroot"
  else
    skip "the game in a bare tree (needs root or a user namespace for chroot)"
    return
  fi
  what="the tarball's game in a bare tree${qemu:+ under $qemu}"
  check_version "$what" $enter "$tree" "$@"
  printf '#!/bin/sh\nexec %s '"'"'%s'"'"' %s "$@"\n' "$enter" "$tree" "$*" >"$scratch/game.sh"
  chmod 755 "$scratch/game.sh"
  check_start_screen "$what" "$scratch/game.sh"
}

case $kind in
  deb) check_deb ;;
  tarball) check_tarball ;;
  *) echo "usage: $0 deb|tarball ARCH FILE" >&2; exit 2 ;;
esac
finish_checks
