#!/bin/sh
# Makes the Chinese locales that the terminal tests run the game in, and the
# locales named as arguments (NAME:CHARSET, as en_US.ISO-8859-1:ISO-8859-1
# for the fuzz targets' code set that is not Chinese). On Debian
# they are listed in /etc/locale.gen and made by locale-gen, so that a later
# locale-gen or an upgrade of the locales package keeps them; elsewhere
# localedef makes them. Needs root to change anything; otherwise says what is
# missing.
set -eu
wanted="zh_CN.GBK:GBK zh_CN.GB18030:GB18030 zh_CN.UTF-8:UTF-8 $*"
list=/etc/locale.gen

# locale -a names zh_CN.UTF-8 "zh_CN.utf8": compare without case and dashes.
have() {
  name=$(echo "$1" | tr 'A-Z' 'a-z' | tr -d -)
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d - | grep -qx "$name"
}
listed() { grep -qx "$1 $2" "$list" 2>/dev/null; }

missing=""
for pair in $wanted; do
  name=${pair%%:*}
  charset=${pair#*:}
  if ! have "$name" || { command -v locale-gen >/dev/null && ! listed "$name" "$charset"; }; then
    missing="$missing $pair"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "locales to make or list in $list:$missing (run tools/ensure-locales.sh as root)" >&2
  exit 0
fi

if command -v locale-gen >/dev/null && [ -f "$list" ]; then
  for pair in $missing; do
    name=${pair%%:*}
    charset=${pair#*:}
    listed "$name" "$charset" && continue
    if grep -qx "# *$name $charset" "$list"; then
      sed -i "s/^# *$name $charset\$/$name $charset/" "$list"
    else
      echo "$name $charset" >>"$list"
    fi
  done
  # --keep-existing: the locales already made stay, for whatever runs meanwhile.
  locale-gen --keep-existing >/dev/null
else
  for pair in $missing; do
    name=${pair%%:*}
    charset=${pair#*:}
    have "$name" || localedef -f "$charset" -i "${name%%.*}" "$name" 2>/dev/null || true
  done
fi
for pair in $wanted; do
  have "${pair%%:*}" || echo "could not make the locale ${pair%%:*}" >&2
done
exit 0
