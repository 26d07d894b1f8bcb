#!/usr/bin/env bash
# Checks the formatting, then builds and runs every test (not the `long` ones) in each build named:
# the debug and the sanitizer build when none is named.
#   bash tools/test.sh [--long] [debug] [asan] [release] [tsan]
#   --long    the long runs instead (label `long`: the long monkey, the every-file fault sweep, the soak)
#   release   the optimised build users get
#   tsan      the thread checker: the image prefetcher's tests and an autoplay run, which decodes its
#             images on the prefetcher's worker thread (its own test selection; --long adds nothing)
# PP_JOBS sets the build and test jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=${PP_JOBS:-$(nproc)}
long=0
presets=()
for arg in "$@"; do
  case "$arg" in
    --long) long=1 ;;
    debug | asan | release | tsan) presets+=("$arg") ;;
    *) echo "tools/test.sh: unknown argument $arg (--long, debug, asan, release, tsan)" >&2; exit 2 ;;
  esac
done
[ ${#presets[@]} -gt 0 ] || presets=(debug asan)
label_args=(-LE long)
[ $long = 1 ] && label_args=(-L long)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
status=0
# The sources against .clang-format first: a file formatted otherwise fails the run (but the builds
# and suites still run, so one command shows everything).
echo "==== format"
bash tools/format.sh --check || status=1
for preset in "${presets[@]}"; do
  echo "==== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "==== $preset tests"
  if [ "$preset" = tsan ]; then
    if [ $long = 1 ]; then echo "(the thread checker has no long runs)"; continue; fi
    ctest --preset tsan -j "$jobs" || status=1
  else
    ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" "${label_args[@]}" || status=1
  fi
done
exit $status
