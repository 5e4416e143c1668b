#!/bin/sh
# Builds the game's web page into build-web/page, one folder of static files
# that any static file server can serve. "tools/web-page.sh serve" then serves
# it at http://localhost:8000/ (another port with PORT=...) with the project's
# own server, which sends the files' gzip twins to browsers that accept them.
set -eu
cd "$(dirname "$0")/.."
# shellcheck disable=SC2046  # one word a package
sh tools/ensure-packages.sh $(sh tools/packages.sh page)
# shellcheck disable=SC2046
command -v npm >/dev/null || sh tools/ensure-packages.sh $(sh tools/packages.sh npm)
# emscripten's JavaScript optimiser finds Debian's acorn only through NODE_PATH,
# which the web preset of CMakePresets.json sets, with emscripten's toolchain.
cmake --preset web >/dev/null
cmake --build --preset web -j"${JOBS:-6}"
if [ "${1:-}" = serve ]; then
  port="${PORT:-8000}"
  exec node tools/serve.mjs build-web/page "$port"
fi
