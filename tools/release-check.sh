#!/bin/sh
# Makes the downloads with tools/release.sh and checks each as its user gets it:
# - the Debian package: lintian --pedantic with no tag at all on the source
#   package, the binary package and the upload's .changes; the glibc that its
#   Depends names is the one the README gives; installed with apt-get,
#   --version and the start screen of the installed game, both manual pages
#   read by man without a warning (the English one in the C locale), then
#   removed and purged with none of its files left;
# - the Debian package on clean systems (tests/install/fresh_systems.sh): the
#   source package built in a fresh Debian 12 tree, the result installed into
#   fresh Debian 12 and 13 trees and checked there as above, and debian/tests
#   run by autopkgtest;
# - each Windows zip: its files, the exe stripped, importing only system DLLs,
#   with its version resource and icon (objdump -p), run under Wine from the
#   unpacked folder (--version, and the smoke test of tests/wine/smoke.py);
# - the web tarball: unpacked, served, its start screen seen in headless
#   chromium (tests/web, on the unpacked folder);
# - the arm64 and armhf packages and the static Linux tarballs: each by
#   tools/check-foreign.sh (its game under qemu-user: --version, the start
#   screen in tmux, the unit tests; the tarballs' game in a tree with no
#   shared library);
# - a second build from a clone of the same commit, made at umask 077 in a
#   folder whose path has a blank, byte for byte the same (it runs while the
#   checks above do).
# The package's checks install it for real, so they need root (CI); as another
# user they are skipped and said so. Exits nonzero on any failure.
# A new download's checks: a section of their own below, before the second
# build's; the second build compares every file of dist/ by itself.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export TZ=UTC
check_name=release-check
. "$root/tools/check_list.sh"

# shellcheck disable=SC2046
sh tools/ensure-packages.sh $(sh tools/packages.sh install manual terminal release fresh windows web) || exit 1
. "$root/tools/system_dlls.sh"
start=$(date +%s)
if ! tools/release.sh; then
  echo "release-check: FAIL: tools/release.sh"
  exit 1
fi
built=$(date +%s)
version=$(sh tools/version.sh)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/yunjie-release-check.XXXXXX")
chmod 755 "$scratch"  # the package's game and the page's server read from here
trap 'rm -rf "$scratch"' EXIT

# The second build, in the background: a clone of the commit made and built
# at umask 077 (its folders 0700, its files 0600) in a folder whose path has a
# blank, where the first is built as the checkout is (CI: umask 022, a plain
# path).
second="$scratch/second copy/yunjie"
mkdir -p "$scratch/second copy"
(umask 077 && git clone --quiet "$root" "$second" && cd "$second" &&
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) tools/release.sh) >"$scratch/second.log" 2>&1 &
second_pid=$!

# The clean systems, in the background too (they need root for their trees).
fresh_results=$scratch/fresh-systems.results
: >"$fresh_results"
if [ "$(id -u)" -eq 0 ]; then
  sh tests/install/fresh_systems.sh dist "$fresh_results" build-dist/fresh-systems >"$scratch/fresh.log" 2>&1 &
  fresh_pid=$!
else
  fresh_pid=""
fi

# ---- the Debian package
deb=$root/dist/yunjie_${version}_amd64.deb
changes=$root/build-dist/deb/yunjie_${version}_amd64.changes
lint=$(lintian --pedantic -I -E "$root/dist/yunjie_$version.dsc" "$deb" "$changes" 2>"$scratch/lintian.err")
lint_status=$?
if [ "$lint_status" -gt 1 ]; then  # 1: an error tag, 2: no run
  grep -v 'root privileges' "$scratch/lintian.err"
  fail "lintian did not run on the .dsc, the .deb and the .changes (status $lint_status)"
elif [ -n "$lint" ]; then
  echo "$lint" | sed 's/^/  lintian: /'
  fail "lintian --pedantic -I -E tags the .dsc, the .deb or the .changes"
else
  pass "lintian --pedantic -I -E: no tag on yunjie_$version.dsc, $(basename "$deb") and $(basename "$changes")"
fi
# The oldest glibc the package takes decides which releases it serves, as the README says.
glibc=$(dpkg-deb -f "$deb" Depends | sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p')
if [ -n "$glibc" ] && grep -q "glibc $glibc or newer" README.md; then
  pass "the package takes glibc $glibc or newer (Depends: libc6 (>= $glibc)), as the README says"
else
  fail "the package's Depends names libc6 (>= $glibc); the README does not say \"glibc $glibc or newer\""
fi

if [ "$(id -u)" -ne 0 ]; then
  skip "the package installed with apt-get (needs root)"
else
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$scratch/apt.log" 2>&1; then
    cat "$scratch/apt.log"
    fail "apt-get install $(basename "$deb")"
  else
    pass "apt-get install $(basename "$deb")"
    if /usr/games/yunjie --version | grep -q "$version"; then
      pass "the installed game answers --version with $version"
    else
      fail "the installed game's --version does not name $version"
    fi
    # The game started as a player starts it: the whole start screen in a tmux pane.
    if (cd "$scratch" && YUNJIE_E2E_ONLY=test_start_screen_items python3 "$root/tests/e2e/test_start_screen.py" \
      /usr/games/yunjie); then
      pass "the installed game shows its start screen (tests/e2e/test_start_screen.py)"
    else
      fail "the installed game's start screen"
    fi
    # man formats for ascii in the C locale, for utf8 in zh_CN.UTF-8.
    for locale in C zh_CN.UTF-8; do
      if [ "$locale" = C ]; then expected="yunjie - a falling-block puzzle game"; else expected="云阶叠星谣"; fi
      env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE LANG=$locale MANWIDTH=80 man yunjie \
        >"$scratch/man.out" 2>"$scratch/man.err"
      if [ -s "$scratch/man.err" ]; then
        cat "$scratch/man.err"
        fail "man yunjie in $locale warns"
      elif ! grep -q "$expected" "$scratch/man.out"; then
        fail "man yunjie in $locale does not read \"$expected\""
      else
        pass "man yunjie in $locale: no warning, reads \"$expected\""
      fi
    done
    dpkg -L yunjie >"$scratch/files"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq yunjie >/dev/null 2>&1 &&
      DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq yunjie >/dev/null 2>&1
    left=$(while read -r path; do [ -f "$path" ] && echo "$path"; done <"$scratch/files"
      [ -d /usr/share/doc/yunjie ] && echo /usr/share/doc/yunjie)
    if dpkg-query -W -f='${Status}\n' yunjie 2>/dev/null | grep -q 'installed'; then
      fail "yunjie is still installed after apt-get purge"
    elif [ -n "$left" ]; then
      fail "apt-get purge left $left"
    else
      pass "apt-get remove and purge leave none of its files"
    fi
  fi
fi

# ---- the Debian package on clean systems
if [ -z "$fresh_pid" ]; then
  skip "the package on fresh Debian 12 and 13 trees (mmdebstrap and chroot need root)"
fi

# ---- the Windows zips
for arch in x86 x64; do
  name=yunjie-$version-windows-$arch
  zip=$root/dist/$name.zip
  listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  expected="$name/ $name/LICENSE.txt $name/README.txt $name/THIRD-PARTY.txt $name/yunjie.exe "
  if [ "$listed" = "$expected" ]; then
    pass "$arch zip holds $expected"
  else
    fail "$arch zip holds $listed, expected $expected"
  fi
  unzip -q "$zip" -d "$scratch/$arch"
  exe=$scratch/$arch/$name/yunjie.exe
  x86_64-w64-mingw32-objdump -p "$exe" >"$scratch/$arch.headers"
  x86_64-w64-mingw32-objdump -h "$exe" >"$scratch/$arch.sections"
  case $arch in x86) format=pei-i386 ;; *) format=pei-x86-64 ;; esac
  if grep -q "file format $format" "$scratch/$arch.headers"; then
    pass "$arch yunjie.exe is $format"
  else
    fail "$arch yunjie.exe is not $format"
  fi
  if grep -q '\.debug' "$scratch/$arch.sections" || [ -n "$(x86_64-w64-mingw32-nm "$exe" 2>/dev/null)" ]; then
    fail "$arch yunjie.exe is not stripped"
  else
    pass "$arch yunjie.exe is stripped ($(wc -c <"$exe") bytes)"
  fi
  imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$scratch/$arch.headers")
  foreign=$(echo "$imports" | tr 'A-Z' 'a-z' | grep -Ev "$system_dll")
  if [ -z "$imports" ] || [ -n "$foreign" ]; then
    fail "$arch yunjie.exe imports non-system DLLs: $foreign"
  else
    pass "$arch yunjie.exe imports only system DLLs: $(echo $imports)"
  fi
  # Resource types: 3 an icon, 14 the icon's group, 16 the version.
  # Resource types are the entries of the first level, indented by three spaces.
  types=$(sed -n '/Resource Directory section/,$p' "$scratch/$arch.headers" |
    sed -n 's/^[0-9a-f]*   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')
  x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$exe" "$scratch/$arch.rsrc"
  strings=$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read().decode("utf-16-le", "replace"))' \
    "$scratch/$arch.rsrc")
  resource_faults=""
  for type in 3 e 10; do
    case " $types" in *" $type "*) ;; *) resource_faults="$resource_faults no resource of type 0x$type;" ;; esac
  done
  for text in "ProductName" "云阶叠星谣" "ProductVersion" "$version" "MIT License"; do
    case $strings in *"$text"*) ;; *) resource_faults="$resource_faults no \"$text\";" ;; esac
  done
  if [ -z "$resource_faults" ]; then
    pass "$arch yunjie.exe has its icon and version resource (types $types; $version, MIT License)"
  else
    fail "$arch yunjie.exe's resources (types $types):$resource_faults"
  fi
  # Run from the unpacked folder, in a Wine prefix of its own.
  prefix=$scratch/wine-$arch
  mkdir -p "$prefix"
  answer=$(cd "$scratch/$arch/$name" && WINEPREFIX=$prefix WINEDEBUG=-all wine ./yunjie.exe --version 2>/dev/null |
    tr -d '\r')
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  case $answer in
    *"$version"*) pass "$arch yunjie.exe --version under Wine names $version" ;;
    *) fail "$arch yunjie.exe --version under Wine answered \"$answer\"" ;;
  esac
  # The smoke test reads the console's cells through a reader of ours, which the zip does not hold:
  # the target console_reader of the tests' Windows build.
  case $arch in x86) preset=windows-32 ;; *) preset=windows-64 ;; esac
  reader_build=$scratch/reader-$arch
  reader=$reader_build/tests/console_reader.exe
  if ! { cmake --preset "$preset" -B "$reader_build" -DYUNJIE_BENCH=OFF &&
    cmake --build "$reader_build" --target console_reader; } >"$scratch/reader-$arch.log" 2>&1; then
    tail -n 20 "$scratch/reader-$arch.log"
    fail "$arch console reader for the smoke test (the target console_reader, tests/CMakeLists.txt)"
  elif python3 tests/wine/smoke.py "$exe" "$reader"; then
    pass "$arch yunjie.exe from the zip plays under Wine (tests/wine/smoke.py)"
  else
    fail "$arch yunjie.exe from the zip under Wine (tests/wine/smoke.py)"
  fi
done

# ---- the web page
name=yunjie-$version-web
mkdir -p "$scratch/web"
tar -xzf "$root/dist/$name.tar.gz" -C "$scratch/web"
page=$scratch/web/$name
missing=""
for file in index.html yunjie.js yunjie.wasm xterm.mjs xterm.css xterm-LICENSE.txt yunjie-mono.woff2 \
  yunjie-mono-LICENSE.txt README.txt LICENSE.txt THIRD-PARTY.txt; do
  [ -f "$page/$file" ] || missing="$missing $file"
done
if [ -z "$missing" ]; then
  pass "the web tarball unpacks into $name/ with the page, its README.txt and the licences"
else
  fail "the web tarball lacks$missing"
fi
[ -d tests/web/node_modules ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
if YUNJIE_PAGE=$page YUNJIE_ARTEFACTS=$scratch/web-artefacts \
  node --test --test-name-pattern='the start screen shows' tests/web/start_and_menu.test.mjs >"$scratch/web.log" 2>&1; then
  pass "the unpacked page, served, shows its start screen in chromium (tests/web/start_and_menu.test.mjs)"
else
  cat "$scratch/web.log"
  fail "the unpacked page's start screen in chromium"
fi

# ---- the Debian package on clean systems: the results
if [ -n "$fresh_pid" ]; then
  wait "$fresh_pid" || { tail -n 30 "$scratch/fresh.log"; fail "tests/install/fresh_systems.sh ended with a failure"; }
  cat "$scratch/fresh.log"
  while read -r verdict text; do
    case $verdict in ok:) pass "$text" ;; FAIL:) fail "$text" ;; skip:) skip "$text" ;; esac
  done <"$fresh_results"
  [ -s "$fresh_results" ] || fail "the fresh trees' checks gave no result"
fi

# ---- the downloads for other machines: their games under qemu-user, the static ones in a bare tree
sh tools/check-foreign.sh deb arm64 "dist/yunjie_${version}_arm64.deb" && pass "the arm64 package (tools/check-foreign.sh)" || fail "the arm64 package (tools/check-foreign.sh)"
sh tools/check-foreign.sh deb armhf "dist/yunjie_${version}_armhf.deb" && pass "the armhf package (tools/check-foreign.sh)" || fail "the armhf package (tools/check-foreign.sh)"
sh tools/check-foreign.sh tarball x86_64 "dist/yunjie-$version-linux-x86_64.tar.gz" && pass "the x86_64 tarball (tools/check-foreign.sh)" || fail "the x86_64 tarball (tools/check-foreign.sh)"
sh tools/check-foreign.sh tarball aarch64 "dist/yunjie-$version-linux-aarch64.tar.gz" && pass "the aarch64 tarball (tools/check-foreign.sh)" || fail "the aarch64 tarball (tools/check-foreign.sh)"

# ---- the second build
checks_done=$(date +%s)
if ! wait "$second_pid"; then
  tail -n 30 "$scratch/second.log"
  fail "the second build, from a clone at umask 077 in a path with a blank"
else
  differ=""
  for file in "$root"/dist/*; do
    cmp -s "$file" "$second/dist/$(basename "$file")" || differ="$differ $(basename "$file")"
  done
  if [ -z "$differ" ] && [ "$(ls "$root/dist")" = "$(ls "$second/dist")" ]; then
    pass "a second build from a clone at umask 077 in a path with a blank is byte-identical: $(ls "$root/dist" |
      tr '\n' ' ')"
  else
    fail "a second build from a clone at umask 077 in a path with a blank differs in$differ"
  fi
fi
end=$(date +%s)

echo "release-check: release.sh $((built - start)) s, the checks $((checks_done - built)) s, waiting for the second build" \
  "$((end - checks_done)) s: $((end - start)) s in all"
finish_checks
