#!/usr/bin/env bash
# The game for web browsers, built into build/web/site/: a static folder any web server can serve
# (index.html, pan-and-plate.js, .wasm and .data with the assets preloaded).
#   bash tools/web.sh           build
#   bash tools/web.sh --serve   build, then serve it on http://127.0.0.1:8080/ (PORT=... to change)
#   bash tools/web.sh --test    build, then play it in headless Chromium with touch emulation: the
#                               browser test, then every other tests/web/*_test.mjs (each with
#                               PP_WEB_SITE set to the site folder); fails if any fails
# Installs what it needs: emscripten (and chromium for --test) from Debian, playwright-core from npm
# (no browser is downloaded). The wasm is the one CMake project's `web` preset (emscripten's toolchain
# file); its assets come from the release build's. Settings: PP_WEB_BUILD (build folder, default
# build/web), PP_WEB_ASSETS (a built asset folder to use instead of the release build's), PP_JOBS
# (build jobs).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-build}

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

bash tools/setup.sh  # the desktop packages: the asset build needs them
packages=(emscripten node-acorn)
[ "$mode" = "--test" ] && packages+=(chromium)
install_missing "${packages[@]}"
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build=${PP_WEB_BUILD:-$root/build/web}
assets=${PP_WEB_ASSETS:-}
if [ -z "$assets" ]; then
  echo "==== assets (release build)"
  cmake --preset release >/dev/null
  cmake --build --preset release --target assets ${PP_JOBS:+-j "$PP_JOBS"}
  assets=$root/build/release/assets
fi

echo "==== wasm (web preset)"
cmake --preset web -B "$build" -DPP_WEB_ASSETS="$assets" >/dev/null
cmake --build "$build" ${PP_JOBS:+-j "$PP_JOBS"}
site=$build/site
echo "site: $site ($(du -sh "$site" | cut -f1))"

case "$mode" in
  build) ;;
  --serve)
    port=${PORT:-8080}
    echo "serving http://127.0.0.1:$port/ (Ctrl-C ends)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
    ;;
  --test)
    (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
    # The browser test first, then the others in name order; each runs whatever the others did.
    tests=(tests/web/browser_test.mjs)
    for t in tests/web/*_test.mjs; do
      [ "$t" = tests/web/browser_test.mjs ] || tests+=("$t")
    done
    failed=0
    for t in "${tests[@]}"; do
      echo "==== $t"
      PP_WEB_SITE=$site PP_WEB_SHOTS=$build/shots node "$t" || { echo "==== $t FAILED"; failed=1; }
    done
    exit $failed
    ;;
  *) echo "unknown option $mode (see the top of $0)" >&2; exit 2 ;;
esac
