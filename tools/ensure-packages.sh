#!/bin/sh
# Installs the Debian packages named as arguments that are missing, when run
# as root; otherwise only says which are missing.
set -eu
missing=""
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages:$missing (install them with apt-get as root)" >&2
  exit 1
fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
# Another apt (an unattended upgrade, a second checkout's test run) may hold
# the package lock: wait for it, up to a quarter of an hour, rather than fail.
lock_wait=900  # seconds
apt-get -o DPkg::Lock::Timeout="$lock_wait" update -qq
# shellcheck disable=SC2086
apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -qq $missing >/dev/null
