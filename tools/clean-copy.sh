#!/bin/sh
# Copies the source tree SOURCE into the new folder TARGET as a clean checkout
# holds it: in a git work tree, the files git has or would add (none that it
# ignores, so no build folder, dist/ or node_modules/); elsewhere (an unpacked
# source package) every file. Whatever the umask of the checkout and of this
# run, every folder and every executable file gets mode 755 and every other
# file 644, and every time stamp is the time of the copy.
#
# Usage: sh tools/clean-copy.sh SOURCE TARGET
set -eu
[ $# -eq 2 ] || { echo "usage: $0 SOURCE TARGET" >&2; exit 2; }
source=$1
target=$2
mkdir "$target"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # The list holds files deleted but not yet committed as deleted: left out.
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null --no-recursion -T - -cf -) | tar -xmf - -C "$target"
else
  (cd "$source" && tar -cf - .) | tar -xmf - -C "$target"
fi
chmod -R u+rwX,go=rX "$target"
