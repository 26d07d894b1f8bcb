#!/usr/bin/env bash
# Builds the game (release) and plays it in a window. With no display it says so and runs the
# autoplay bot headless instead, writing its recording (every 20th frame and a preview.gif) to
# build/release/autoplay-recording.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exe=build/release/pan-and-plate
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
echo "No display found: playing all four levels headless with the autoplay bot instead."
out=build/release/autoplay-recording
rm -rf "$out" && mkdir -p "$out"
exec "$exe" --headless --autoplay --seed 1 --record "$out" --record-every 20 --trace "$out/trace.jsonl" "$@"
