#!/bin/sh
# Makes every download of this checkout's version into dist/:
#   yunjie_<version>_amd64.deb          the Debian package (tools/build-deb.sh)
#   yunjie_<version>_arm64.deb, _armhf.deb   cross-built (tools/cross-deb.sh)
#   yunjie-<version>-linux-x86_64.tar.gz  the static game for any Linux, with its
#   yunjie-<version>-linux-aarch64.tar.gz   manual pages (tools/linux-tarball.sh)
#   yunjie-<version>-windows-x86.zip    the 32-bit and the 64-bit Windows build:
#   yunjie-<version>-windows-x64.zip      the stripped yunjie.exe, LICENSE.txt,
#                                         README.txt, THIRD-PARTY.txt
#   yunjie-<version>-web.tar.gz         the web page's folder as it is served,
#                                         with LICENSE.txt and THIRD-PARTY.txt
#   SHA256SUMS                          over all of them
# The builds run side by side in build-dist/ (made afresh; nothing is
# taken from the tests' build folders), their logs in build-dist/*.log.
# Every time stamp is SOURCE_DATE_EPOCH, by default the last commit's time, and
# no path of the checkout reaches a file: two clones of one commit make the
# same bytes. YUNJIE_MAINTAINER sets the package's Maintainer field.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sh tools/ensure-packages.sh cmake g++ libncurses-dev dpkg-dev mingw-w64 librsvg2-bin zip emscripten python3
command -v npm >/dev/null || sh tools/ensure-packages.sh npm
sh tools/ensure-foreign.sh
for tool in cmake cpack dpkg-buildflags dpkg-shlibdeps x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix \
  rsvg-convert zip emcmake npm python3 sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || { echo "release: $tool is not installed" >&2; exit 1; }
done
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
version=$(sed -n 's/^project(yunjie VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: CMakeLists.txt names no version" >&2; exit 1; }
work=$root/build-dist
dist=$root/dist
rm -rf "$work" "$dist"
mkdir -p "$work" "$dist"
jobs=${JOBS:-$(nproc)}
# The compilers write the checkout's path into nothing that ships.
prefix_map="-ffile-prefix-map=$root=."

deb() {
  JOBS=$jobs sh tools/build-deb.sh "$work/deb" >/dev/null
  cp "$work/deb/yunjie_${version}_amd64.deb" "$dist/"
}

# Everything that goes into an archive gets the same time and modes, whatever
# the umask; the archives list it in name order.
stamp() {
  find "$1" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

windows() {  # windows <x86|x64> <toolchain triple>
  build=$work/windows-$1
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-$2.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DYUNJIE_TESTS=OFF -DYUNJIE_BENCH=OFF -DCMAKE_CXX_FLAGS="$prefix_map" -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp
  cmake --build "$build" -j"$jobs" --target yunjie
  grep -q '^1 ICON' "$build/yunjie.rc" || { echo "release: yunjie.exe has no icon" >&2; return 1; }
  name=yunjie-$version-windows-$1
  folder=$build/zip/$name
  mkdir -p "$folder"
  "$2-w64-mingw32-strip" -o "$folder/yunjie.exe" "$build/yunjie.exe"
  # Windows users read text files in Notepad: CRLF line ends, and UTF-8 with a byte-order mark for the Chinese.
  crlf() { sed 's/$/\r/'; }
  crlf <LICENSE >"$folder/LICENSE.txt"
  { printf '\357\273\277'; sed "s/@PROJECT_VERSION@/$version/; s/@WINDOWS_ARCH@/$1/" data/windows/README.txt | crlf; } \
    >"$folder/README.txt"
  { printf 'yunjie.exe links the mingw-w64 runtime (its C runtime start-up and winpthreads)\n'
    printf 'and GCC'"'"'s libgcc and libstdc++ statically. libgcc and libstdc++ are under the\n'
    printf 'GPL version 3 with the GCC Runtime Library Exception, which asks nothing of a\n'
    printf 'program linked with them. The licences of the mingw-w64 runtime follow, as\n'
    printf 'Debian ships them with it (%s):\n\n' "$3"
    cat "$3"; } | crlf >"$folder/THIRD-PARTY.txt"
  stamp "$build/zip"
  (cd "$build/zip" && find "$name" | sort | zip -X -9 -q "$dist/$name.zip" -@)
}

web() {
  # emscripten's JavaScript optimiser finds Debian's acorn only through NODE_PATH.
  export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
  emcmake cmake -S . -B "$work/web" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_FLAGS="$prefix_map"
  cmake --build "$work/web" -j"$jobs"
  name=yunjie-$version-web
  mkdir -p "$work/web/tar"
  cp -R "$work/web/page" "$work/web/tar/$name"
  cp LICENSE "$work/web/tar/$name/LICENSE.txt"
  { printf 'yunjie.js and yunjie.wasm hold the runtime that emscripten compiles into a\n'
    printf 'program (its JavaScript library, musl libc, LLVM libc++, libc++abi and\n'
    printf 'compiler-rt); xterm.js comes with its own licence, xterm-LICENSE.txt. The\n'
    printf 'licences of emscripten and of what it ships follow, as Debian ships them with\n'
    printf 'it (/usr/share/doc/emscripten/copyright):\n\n'
    cat /usr/share/doc/emscripten/copyright; } >"$work/web/tar/$name/THIRD-PARTY.txt"
  stamp "$work/web/tar"
  tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -C "$work/web/tar" -cf - "$name" |
    gzip -9n >"$dist/$name.tar.gz"
}

start=$(date +%s)
deb >"$work/deb.log" 2>&1 & deb_pid=$!
windows x86 i686 /usr/share/doc/mingw-w64-i686-dev/copyright >"$work/windows-x86.log" 2>&1 & x86_pid=$!
windows x64 x86_64 /usr/share/doc/mingw-w64-x86-64-dev/copyright >"$work/windows-x64.log" 2>&1 & x64_pid=$!
web >"$work/web.log" 2>&1 & web_pid=$!
parts="deb:$deb_pid windows-x86:$x86_pid windows-x64:$x64_pid web:$web_pid"
JOBS=$jobs sh tools/cross-deb.sh arm64 "$dist" "$work/deb-arm64" >"$work/deb-arm64.log" 2>&1 & parts="$parts deb-arm64:$!"
JOBS=$jobs sh tools/cross-deb.sh armhf "$dist" "$work/deb-armhf" >"$work/deb-armhf.log" 2>&1 & parts="$parts deb-armhf:$!"
JOBS=$jobs sh tools/linux-tarball.sh x86_64 "$dist" "$work/linux-x86_64" >"$work/linux-x86_64.log" 2>&1 & parts="$parts linux-x86_64:$!"
JOBS=$jobs sh tools/linux-tarball.sh aarch64 "$dist" "$work/linux-aarch64" >"$work/linux-aarch64.log" 2>&1 & parts="$parts linux-aarch64:$!"
failed=0
for part in $parts; do
  if ! wait "${part#*:}"; then
    echo "release: the ${part%%:*} build failed; the end of build-dist/${part%%:*}.log:" >&2
    tail -n 30 "$work/${part%%:*}.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
(cd "$dist" && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS)
echo "release: $version in dist/ after $(($(date +%s) - start)) s (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
ls -l "$dist"
