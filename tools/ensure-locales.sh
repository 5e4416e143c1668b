#!/bin/sh
# Makes the Chinese locales that the terminal tests run the game in.
set -eu
have() { locale -a 2>/dev/null | grep -qix "$1"; }
for pair in "zh_CN.gbk GBK zh_CN.GBK" "zh_CN.gb18030 GB18030 zh_CN.GB18030" "zh_CN.utf8 UTF-8 zh_CN.UTF-8"; do
  set -- $pair
  have "$1" || localedef -f "$2" -i zh_CN "$3" 2>/dev/null || echo "could not make the locale $3" >&2
done
