#!/usr/bin/env bash
# Builds and runs every test (not the `long` ones): the debug build, then the sanitizer build.
# Long runs: bash tools/test.sh --long
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
label_args=(-LE long)
[ "${1:-}" = "--long" ] && label_args=(-L long)
status=0
for preset in debug asan; do
  echo "==== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "==== $preset tests"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" --timeout 900 "${label_args[@]}" || status=1
done
exit $status
