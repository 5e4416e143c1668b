#!/bin/sh
# Builds the web page and runs its tests in headless chromium (tests/web):
# each test serves the page with a static file server of its own.
set -eu
cd "$(dirname "$0")/.."
# shellcheck disable=SC2046  # one word a package
sh tools/ensure-packages.sh $(sh tools/packages.sh page web)
sh tools/web-page.sh
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node --test tests/web/
