#!/bin/sh
# The installed package in a fresh tree, checked from outside it while
# mmdebstrap has its /dev, /proc and /sys mounted (tests/install/fresh_systems.sh):
# --version; the start screen in a tmux pane of this machine, the game
# started in the tree (the end-to-end test of the start screen); both manual
# pages read by the tree's man without a warning (the English one in the C
# locale, the Chinese one in zh_CN.UTF-8); debian/tests run by the tree's
# autopkgtest. Appends "ok: …" or "FAIL: …" to RESULTS a check; the output of
# each goes to LOG_PREFIX.<check>.log.
#
# Usage: sh tests/install/fresh_tree_checks.sh TREE RELEASE RESULTS LOG_PREFIX
set -u
[ $# -eq 4 ] || { echo "usage: $0 TREE RELEASE RESULTS LOG_PREFIX" >&2; exit 2; }
tree=$1 release=$2 results=$3 log=$4
here=$(cd "$(dirname "$0")" && pwd)
version=$(sh "$here/../../tools/version.sh")

ok() { echo "ok: $release: $1" >>"$results"; }
failed() { echo "FAIL: $release: $1" >>"$results"; }

# A command in the tree, in the environment of a bare root login.
in_tree() {  # in_tree <LANG> <command>...
  lang=$1
  shift
  chroot "$tree" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG="$lang" "$@"
}

answer=$(in_tree C.UTF-8 /usr/games/yunjie --version 2>&1)
case $answer in
  "yunjie (云阶叠星谣) $version") ok "the installed game answers --version with $version" ;;
  *) failed "the installed game's --version answered \"$answer\"" ;;
esac

# The game as a player in a terminal starts it: the pane's shell runs it in the tree.
wrapper=$tree/tmp/yunjie/start-in-tree
cat >"$wrapper" <<WRAPPER
#!/bin/sh
exec chroot "$tree" sh -c 'cd /tmp && exec /usr/games/yunjie "\$@"' sh "\$@"
WRAPPER
chmod 755 "$wrapper"
if YUNJIE_E2E_ONLY=test_start_screen_items python3 "$here/../e2e/test_start_screen.py" "$wrapper" \
  >"$log.start-screen.log" 2>&1; then
  ok "the installed game shows its start screen in tmux (tests/e2e/test_start_screen.py)"
else
  failed "the installed game's start screen in tmux (its log: $(basename "$log").start-screen.log)"
fi

# man formats for ascii in the C locale, for utf8 in zh_CN.UTF-8.
for locale in C zh_CN.UTF-8; do
  if [ "$locale" = C ]; then expected="yunjie - a falling-block puzzle game"; else expected="云阶叠星谣"; fi
  in_tree "$locale" MANWIDTH=80 man yunjie >"$log.man-$locale.out" 2>"$log.man-$locale.err"
  if [ -s "$log.man-$locale.err" ]; then
    failed "man yunjie in $locale warns: $(head -n 3 "$log.man-$locale.err" | tr '\n' ' ')"
  elif ! grep -q "$expected" "$log.man-$locale.out"; then
    failed "man yunjie in $locale does not read \"$expected\""
  else
    ok "man yunjie in $locale: no warning, reads \"$expected\""
  fi
done

# autopkgtest on this very system (its null runner), with the package as installed.
if in_tree C.UTF-8 autopkgtest /tmp/yunjie/yunjie/ "/tmp/yunjie/yunjie_${version}_amd64.deb" -- null \
  >"$log.autopkgtest.log" 2>&1; then
  ok "autopkgtest runs debian/tests: $(grep -E '^smoke +' "$log.autopkgtest.log" | tail -n 1 | tr -s ' ')"
else
  tail -n 20 "$log.autopkgtest.log"
  failed "autopkgtest of debian/tests (its log: $(basename "$log").autopkgtest.log)"
fi
exit 0
