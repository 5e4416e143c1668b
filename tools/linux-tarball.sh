#!/bin/sh
# Builds the download for any Linux on one architecture, x86_64 (this
# machine's compiler) or aarch64 (Debian's cross compiler, cmake/aarch64-linux-gnu.cmake):
#   DIST_DIR/yunjie-<version>-linux-<arch>.tar.gz
# holding the folder yunjie-<version>-linux-<arch>/ with
#   yunjie               the game as a static PIE: libc, libstdc++ and libtinfo
#                        linked in (YUNJIE_STATIC), stripped
#   man/man6/yunjie.6, man/zh_CN/man6/yunjie.6   the manual pages
#   LICENSE, README.txt  (data/linux/README.txt), THIRD-PARTY.txt (the licences
#                        of the libraries linked in, as Debian ships them)
# It builds from a clean copy of the checkout (tools/clean-copy.sh) in a new
# folder of a plain path (tools/plain-tmpdir.sh), whose path the compiler maps
# to ".". Every file gets the time SOURCE_DATE_EPOCH (by default the last
# commit's), mode 755 or 644 whatever the umask, and the archive lists them in
# name order: two builds of one commit make the same bytes. Prints the
# tarball's path.
#
# Usage: tools/linux-tarball.sh x86_64|aarch64 DIST_DIR
set -eu
[ $# -eq 2 ] || { echo "usage: $0 x86_64|aarch64 DIST_DIR" >&2; exit 2; }
arch=$1
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$2"
dist=$(cd "$2" && pwd)
case $arch in
  x86_64) triplet=x86_64-linux-gnu; set -- ;;
  aarch64) triplet=aarch64-linux-gnu; set -- -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" ;;
  *) echo "linux-tarball: no build for $arch (x86_64 or aarch64)" >&2; exit 2 ;;
esac
cd "$root"
[ "$arch" = x86_64 ] || sh tools/ensure-foreign.sh
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
version=$(sh tools/version.sh)
name=yunjie-$version-linux-$arch
work=$(sh tools/plain-tmpdir.sh "yunjie-linux-$arch")
trap 'rm -rf "$work"' EXIT
src=$work/yunjie-$version
sh tools/clean-copy.sh "$root" "$src"

cmake -S "$src" -B "$work/build" "$@" -DCMAKE_BUILD_TYPE=Release -DYUNJIE_STATIC=ON -DYUNJIE_TESTS=OFF \
  -DYUNJIE_BENCH=OFF -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work=."
cmake --build "$work/build" -j"${JOBS:-4}" --target yunjie
game=$work/build/yunjie
if readelf -l "$game" | grep -q 'Requesting program interpreter' || readelf -d "$game" | grep -q '(NEEDED)'; then
  echo "linux-tarball: $game loads shared libraries: the C library has no static PIE here" >&2
  exit 1
fi

folder=$work/tar/$name
mkdir -p "$folder/man/man6" "$folder/man/zh_CN/man6"
"$triplet-strip" --strip-all --remove-section=.comment -o "$folder/yunjie" "$game"
cp "$work/build/man/man6/yunjie.6" "$folder/man/man6/"
cp "$work/build/man/zh_CN/man6/yunjie.6" "$folder/man/zh_CN/man6/"
cp "$src/LICENSE" "$folder/LICENSE"
sed "s/@PROJECT_VERSION@/$version/; s/@LINUX_ARCH@/$arch/g" "$src/data/linux/README.txt" >"$folder/README.txt"

# The licences of what the link took from Debian's packages: the C library's and libtinfo's archives.
tinfo=$(sed -n 's/^TINFO_LIBRARY:[A-Z]*=//p' "$work/build/CMakeCache.txt")
# The package that holds a file, with its architecture where it has one (libncurses-dev:arm64).
package_of() { dpkg -S "$(realpath "$1")" | sed 's/: .*//'; }
libc_package=$(package_of "$("$triplet-g++" -print-file-name=libc.a)")
tinfo_package=$(package_of "$tinfo")
version_of() { dpkg-query -W -f='${Version}' "$1"; }
{ printf 'yunjie links these libraries statically, from Debian'"'"'s packages:\n\n'
  printf -- '- the GNU C Library (%s %s), under the GNU LGPL version 2.1 or later;\n' "$libc_package" \
    "$(version_of "$libc_package")"
  printf -- '- the terminfo library of ncurses, libtinfo (%s %s), under the MIT licence\n' "$tinfo_package" \
    "$(version_of "$tinfo_package")"
  printf '  of ncurses;\n'
  printf -- '- GCC'"'"'s libstdc++ and libgcc, under the GPL version 3 with the GCC Runtime\n'
  printf '  Library Exception, which asks nothing of a program linked with them.\n\n'
  printf 'The LGPL lets you link the game again with a changed C library: the game'"'"'s\n'
  printf 'source (MIT licence) builds this download with tools/linux-tarball.sh.\n'
  printf 'The licences of the C library and of ncurses follow, as Debian ships them.\n\n'
  printf '==== the GNU C Library (/usr/share/doc/%s/copyright)\n\n' "${libc_package%%:*}"
  cat "/usr/share/doc/${libc_package%%:*}/copyright"
  printf '\n==== ncurses (/usr/share/doc/%s/copyright)\n\n' "${tinfo_package%%:*}"
  cat "/usr/share/doc/${tinfo_package%%:*}/copyright"; } >"$folder/THIRD-PARTY.txt"

find "$work/tar" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
chmod 755 "$folder/yunjie"
find "$work/tar" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -C "$work/tar" -cf - "$name" |
  gzip -9n >"$dist/$name.tar.gz"
echo "$dist/$name.tar.gz"
