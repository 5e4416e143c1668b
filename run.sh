#!/bin/sh
# Builds the game and starts it in this terminal.
set -eu
cd "$(dirname "$0")"
sh tools/ensure-packages.sh cmake g++ make pkg-config libncurses-dev
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DYUNJIE_TESTS=OFF -DYUNJIE_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target yunjie >/dev/null
exec ./build-release/yunjie
