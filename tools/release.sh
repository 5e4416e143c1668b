#!/bin/sh
# Makes every download of this checkout's version into dist/:
#   yunjie_<version>_amd64.deb          the Debian package and its source
#   yunjie_<version>.dsc, .tar.xz         package (dpkg-buildpackage: tools/build-deb.sh)
#   yunjie_<version>_arm64.deb, _armhf.deb   cross-built (tools/cross-deb.sh)
#   yunjie-<version>-linux-x86_64.tar.gz  the static game for any Linux, with its
#   yunjie-<version>-linux-aarch64.tar.gz   manual pages (tools/linux-tarball.sh)
#   yunjie-<version>-windows-x86.zip    the 32-bit and the 64-bit Windows build:
#   yunjie-<version>-windows-x64.zip      the stripped yunjie.exe, LICENSE.txt,
#                                         README.txt, THIRD-PARTY.txt
#   yunjie-<version>-web.tar.gz         the web page's folder as it is served,
#                                         with README.txt, LICENSE.txt and
#                                         THIRD-PARTY.txt
#   SHA256SUMS                          over all of them
# Every build starts from a clean copy of the checkout (tools/clean-copy.sh:
# what git has, modes as at umask 022) in a new folder of a plain path
# (tools/plain-tmpdir.sh), so that neither this checkout's umask nor a blank
# in its path reaches a file; the builds run side by side, the Windows and web
# ones through the dist-* presets of CMakePresets.json, and their logs go to
# build-dist/*.log (and the Debian upload, with its .changes, to
# build-dist/deb/). Every time stamp is SOURCE_DATE_EPOCH, by default the
# last commit's time: two clones of one commit make the same bytes.
# YUNJIE_MAINTAINER sets the Debian package's Maintainer (tools/build-deb.sh).
#
# A new download: a function below that builds it into $dist from $src, and
# its line in the list of builds at the end.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck disable=SC2046
sh tools/ensure-packages.sh $(sh tools/packages.sh build install release windows page)
command -v npm >/dev/null || sh tools/ensure-packages.sh $(sh tools/packages.sh npm)
sh tools/ensure-foreign.sh
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
version=$(sh tools/version.sh)
logs=$root/build-dist
dist=$root/dist
rm -rf "$logs" "$dist"
mkdir -p "$logs" "$dist"
jobs=${JOBS:-4}
scratch=$(sh tools/plain-tmpdir.sh yunjie-release)
trap 'rm -rf "$scratch"' EXIT
src=$scratch/yunjie-$version
sh tools/clean-copy.sh "$root" "$src"

# Everything that goes into an archive gets the same time and modes, whatever
# the umask; the archives list it in name order.
stamp() {
  find "$1" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

preset() {  # preset <name>: configures and builds a preset of CMakePresets.json in the copy
  (cd "$src" && cmake --preset "$1" && cmake --build --preset "$1" -j"$jobs")
}

deb() {
  # Its own clean copy of the checkout, as the copy of the others fills with their builds.
  JOBS=$jobs sh "$root/tools/build-deb.sh" "$scratch/deb"
  cp "$scratch/deb/yunjie_${version}_amd64.deb" "$scratch/deb/yunjie_$version.dsc" \
    "$scratch/deb/yunjie_$version.tar.xz" "$dist/"
  # The upload as Debian's archive takes it, for lintian (tools/release-check.sh).
  mkdir -p "$logs/deb"
  cp "$scratch/deb"/* "$logs/deb/"
}

windows() {  # windows <x86|x64> <preset> <toolchain triple> <licences of its runtime>
  preset "$2"
  build=$src/build-dist/windows-$1
  grep -q '^1 ICON' "$build/yunjie.rc" || { echo "release: yunjie.exe has no icon" >&2; return 1; }
  name=yunjie-$version-windows-$1
  folder=$build/zip/$name
  mkdir -p "$folder"
  "$3-w64-mingw32-strip" -o "$folder/yunjie.exe" "$build/yunjie.exe"
  # Windows users read text files in Notepad: CRLF line ends, and UTF-8 with a byte-order mark for the Chinese.
  crlf() { sed 's/$/\r/'; }
  crlf <"$src/LICENSE" >"$folder/LICENSE.txt"
  { printf '\357\273\277'; sed "s/@PROJECT_VERSION@/$version/; s/@WINDOWS_ARCH@/$1/" "$src/data/windows/README.txt" |
    crlf; } >"$folder/README.txt"
  { printf 'yunjie.exe links the mingw-w64 runtime (its C runtime start-up and winpthreads)\n'
    printf 'and GCC'"'"'s libgcc and libstdc++ statically. libgcc and libstdc++ are under the\n'
    printf 'GPL version 3 with the GCC Runtime Library Exception, which asks nothing of a\n'
    printf 'program linked with them. The licences of the mingw-w64 runtime follow, as\n'
    printf 'Debian ships them with it (%s):\n\n' "$4"
    cat "$4"; } | crlf >"$folder/THIRD-PARTY.txt"
  stamp "$build/zip"
  (cd "$build/zip" && find "$name" | sort | zip -X -9 -q "$dist/$name.zip" -@)
}

web() {
  preset dist-web
  build=$src/build-dist/web
  name=yunjie-$version-web
  mkdir -p "$build/tar"
  cp -R "$build/page" "$build/tar/$name"
  cp "$src/LICENSE" "$build/tar/$name/LICENSE.txt"
  sed "s/@PROJECT_VERSION@/$version/g" "$src/data/web/README.txt" >"$build/tar/$name/README.txt"
  { printf 'yunjie.js and yunjie.wasm hold the runtime that emscripten compiles into a\n'
    printf 'program (its JavaScript library, musl libc, LLVM libc++, libc++abi and\n'
    printf 'compiler-rt); xterm.js comes with its own licence, xterm-LICENSE.txt. The\n'
    printf 'licences of emscripten and of what it ships follow, as Debian ships them with\n'
    printf 'it (/usr/share/doc/emscripten/copyright):\n\n'
    cat /usr/share/doc/emscripten/copyright; } >"$build/tar/$name/THIRD-PARTY.txt"
  stamp "$build/tar"
  tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -C "$build/tar" -cf - "$name" |
    gzip -9n >"$dist/$name.tar.gz"
}

cross_deb() {  # cross_deb <arm64|armhf>: its own clean copy, as deb's
  JOBS=$jobs sh "$root/tools/cross-deb.sh" "$1" "$dist" "$scratch/deb-$1"
}

linux_tarball() {  # linux_tarball <x86_64|aarch64>: its own clean copy, as deb's
  JOBS=$jobs sh "$root/tools/linux-tarball.sh" "$1" "$dist"
}

# The builds, side by side: "<log name> <command>" a line.
builds="deb deb
windows-x86 windows x86 dist-windows-32 i686 /usr/share/doc/mingw-w64-i686-dev/copyright
windows-x64 windows x64 dist-windows-64 x86_64 /usr/share/doc/mingw-w64-x86-64-dev/copyright
web web
deb-arm64 cross_deb arm64
deb-armhf cross_deb armhf
linux-x86_64 linux_tarball x86_64
linux-aarch64 linux_tarball aarch64"

start=$(date +%s)
pids=""
while read -r part command; do
  # shellcheck disable=SC2086
  (set -e; begun=$(date +%s); $command; echo "$part $(($(date +%s) - begun)) s" >"$logs/$part.time") \
    >"$logs/$part.log" 2>&1 &
  pids="$pids $part:$!"
done <<EOF
$builds
EOF
failed=0
for entry in $pids; do
  if ! wait "${entry#*:}"; then
    echo "release: the ${entry%%:*} build failed; the end of build-dist/${entry%%:*}.log:" >&2
    tail -n 30 "$logs/${entry%%:*}.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
files=$(cd "$dist" && ls)
(cd "$dist" && sha256sum -- $files >SHA256SUMS)
echo "release: $version in dist/ after $(($(date +%s) - start)) s ($(cat "$logs"/*.time | paste -sd, - |
  sed 's/,/, /g'); SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
ls -l "$dist"
