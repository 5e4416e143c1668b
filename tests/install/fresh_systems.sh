#!/bin/sh
# The Debian package on clean systems, each a fresh tree that mmdebstrap makes
# from the mirror of this machine's own package sources:
# - a Debian 12 (bookworm) build tree, which unpacks the source package,
#   installs its build dependencies and builds it with dpkg-buildpackage (the
#   unit tests included);
# - a Debian 12 and a Debian 13 (trixie) tree, each of the essential packages,
#   apt, man-db and locales (zh_CN.UTF-8 made), into which apt installs the
#   package built in the build tree; there the installed game answers
#   --version, shows its start screen in a tmux pane, both manual pages read
#   in man without a warning, and autopkgtest runs debian/tests
#   (tests/install/fresh_tree_checks.sh).
# Each check appends "ok: …", "FAIL: …" or "skip: …" to RESULTS; the trees'
# logs go to LOG_DIR. The packages that apt downloads stay in a cache of
# their own for the next run (YUNJIE_TREE_CACHE, by default
# ~/.cache/yunjie/fresh-trees/<suite>).
#
# Usage: sh tests/install/fresh_systems.sh DIST_DIR RESULTS LOG_DIR
#   DIST_DIR holds yunjie_<version>.dsc and .tar.xz (tools/release.sh's dist/).
# Needs root (mmdebstrap's trees, chroot) and tmux, python3 and mmdebstrap.
set -eu
[ $# -eq 3 ] || { echo "usage: $0 DIST_DIR RESULTS LOG_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(cd "$1" && pwd)
results=$2
logs=$3
mkdir -p "$logs"
version=$(sh "$root/tools/version.sh")
package=yunjie_${version}_amd64.deb
cache=${YUNJIE_TREE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/yunjie/fresh-trees}
jobs=${JOBS:-4}
scratch=$(sh "$root/tools/plain-tmpdir.sh" yunjie-fresh)
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT

ok() { echo "ok: $1" >>"$results"; }
failed() { echo "FAIL: $1" >>"$results"; }

# The mirror of this machine's Debian sources: the one that serves its own
# release (bookworm), whose archive serves the other releases too.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(apt-get indextargets --format '$(REPO_URI)' "Release: $codename" "Target-Of: deb" 2>/dev/null | head -n 1)
if [ -z "$mirror" ]; then
  failed "no Debian mirror for $codename in this machine's package sources (apt-get indextargets)"
  exit 1
fi

# The hooks below read their folders from the environment, which mmdebstrap
# hands them, so that no path is split or quoted in a hook's text.
export YUNJIE_DIST="$dist" YUNJIE_CACHE="$cache" YUNJIE_RESULTS="$results" YUNJIE_LOGS="$logs"
export YUNJIE_CHECKS="$here/fresh_tree_checks.sh" YUNJIE_BUILT="$scratch/build" YUNJIE_SOURCE="$scratch/source"
export YUNJIE_PACKAGE="$package" YUNJIE_VERSION="$version" YUNJIE_JOBS="$jobs"

# tree <suite> <variant> <packages> <log> <hook>...: a fresh tree, its apt
# downloads kept in the cache, the hooks run in it (mmdebstrap's
# --customize-hook: "$1" is the tree, with /dev, /proc and /sys mounted), then
# removed.
tree() {
  suite=$1 variant=$2 include=$3 log=$4
  shift 4
  mkdir -p "$cache/$suite"
  YUNJIE_SUITE=$suite mmdebstrap --variant="$variant" ${include:+--include="$include"} \
    --skip=download/empty --skip=essential/unlink \
    --setup-hook="$bring_downloads" \
    --customize-hook="$keep_downloads" "$@" "$suite" /dev/null "deb $mirror $suite main" >"$logs/$log" 2>&1
}
bring_downloads='mkdir -p "$1"/var/cache/apt/archives && cp -a "$YUNJIE_CACHE/$YUNJIE_SUITE"/. "$1"/var/cache/apt/archives/'
keep_downloads='find "$1"/var/cache/apt/archives -maxdepth 1 -name "*.deb" -exec cp -u -t "$YUNJIE_CACHE/$YUNJIE_SUITE" {} +'

# ---- the build tree
start=$(date +%s)
mkdir -p "$scratch/build"
if tree bookworm buildd "" build-bookworm.log \
  --customize-hook='mkdir "$1"/build && cp "$YUNJIE_DIST/yunjie_$YUNJIE_VERSION.dsc" "$YUNJIE_DIST/yunjie_$YUNJIE_VERSION.tar.xz" "$1"/build/' \
  --customize-hook='chroot "$1" sh -c "cd /build && dpkg-source -x yunjie_*.dsc yunjie && apt-get build-dep -y ./yunjie"' \
  --customize-hook="$keep_downloads" \
  --customize-hook='chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEB_BUILD_OPTIONS=parallel=$YUNJIE_JOBS sh -c "cd /build/yunjie && dpkg-buildpackage -us -uc"' \
  --customize-hook='cp "$1/build/$YUNJIE_PACKAGE" "$YUNJIE_BUILT"/'; then
  tests=$(grep -o '[0-9]*% tests passed, [0-9]* tests failed out of [0-9]*' "$logs/build-bookworm.log" | tail -n 1)
  ok "the source package builds in a fresh Debian 12 tree with its build dependencies ($tests; $(($(date +%s) - start)) s)"
else
  tail -n 30 "$logs/build-bookworm.log"
  failed "the source package's build in a fresh Debian 12 tree (its log: build-bookworm.log)"
  exit 1
fi
if cmp -s "$scratch/build/$package" "$dist/$package"; then
  echo "fresh_systems: the package built in the fresh tree is the release's, byte for byte"
else
  echo "fresh_systems: the package built in the fresh tree differs from the release's (another toolchain)"
fi

# ---- the install trees: Debian 12 and Debian 13
mkdir -p "$scratch/source"
dpkg-source -x "$dist/yunjie_$version.dsc" "$scratch/source/yunjie" >/dev/null
# Side by side: "$1" of each hook is its own tree.
install_tree() {  # install_tree <suite> <release>
  suite=$1 release=$2
  start=$(date +%s)
  # The checks run from here, in a hook, while the tree's /dev, /proc and /sys are mounted.
  if ! YUNJIE_RELEASE=$release tree "$suite" apt man-db,locales,autopkgtest "install-$suite.log" \
    --customize-hook='mkdir "$1"/tmp/yunjie && cp -R "$YUNJIE_BUILT/$YUNJIE_PACKAGE" "$YUNJIE_SOURCE/yunjie" "$1"/tmp/yunjie/' \
    --customize-hook='echo "zh_CN.UTF-8 UTF-8" >"$1"/etc/locale.gen && chroot "$1" locale-gen >/dev/null' \
    --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y "/tmp/yunjie/$YUNJIE_PACKAGE"' \
    --customize-hook='sh "$YUNJIE_CHECKS" "$1" "$YUNJIE_RELEASE" "$YUNJIE_RESULTS" "$YUNJIE_LOGS/$YUNJIE_SUITE"'; then
    tail -n 30 "$logs/install-$suite.log"
    failed "the package in a fresh $release tree (its log: install-$suite.log)"
    return
  fi
  echo "fresh_systems: $release tree made, the package installed and checked in $(($(date +%s) - start)) s"
}
install_tree bookworm "Debian 12" &
bookworm_pid=$!
install_tree trixie "Debian 13" &
trixie_pid=$!
wait "$bookworm_pid" "$trixie_pid"
