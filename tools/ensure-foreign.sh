#!/bin/sh
# Installs what the builds and checks for other machines need (the foreign
# group of tools/packages.txt: Debian's cross toolchains, the :arm64 and
# :armhf build dependencies, qemu-user) when run as root, first adding the
# architectures arm64 and armhf to dpkg; otherwise only says what is missing.
set -eu
tools=$(dirname "$0")
if [ "$(id -u)" -eq 0 ]; then
  for arch in arm64 armhf; do
    dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
  done
fi
# shellcheck disable=SC2046  # one word a package
sh "$tools/ensure-packages.sh" $(sh "$tools/packages.sh" foreign)
