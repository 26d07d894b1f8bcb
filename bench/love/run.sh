#!/bin/sh
# Runs the sprite benchmark side by side, every program presenting each frame in a window under Xvfb
# on Mesa's llvmpipe: our engine (bench_sprites --window), the peer engine (LOVE, Debian's package
# "love") and the floor (bench_floor --window: the same quads in one static buffer and one draw call).
# For each sprite count the three alternate for ROUNDS rounds (default 3) so machine noise hits all
# alike; the best time of each is reported with the ratios ours / peer and ours / floor.
# Usage: bench/love/run.sh PATH/TO/bench_sprites [FRAMES]   (bench_floor is looked for beside it)
set -eu
ours=${1:?usage: run.sh PATH/TO/bench_sprites [FRAMES]}
floor=$(dirname "$ours")/bench_floor
frames=${2:-200}
rounds=${ROUNDS:-3}
here=$(cd "$(dirname "$0")" && pwd)
command -v love >/dev/null || { echo "love is not installed (apt-get install love)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (apt-get install xvfb xauth)" >&2; exit 1; }
[ -x "$floor" ] || { echo "no bench_floor beside $ours" >&2; exit 1; }
windowed() { xvfb-run -a -s "-screen 0 1024x1200x24" "$@" 2>/dev/null | sed -n 's/.*ms_per_frame=//p'; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
for n in 1000 10000 30000; do
    a_all="" b_all="" c_all=""
    i=0
    while [ "$i" -lt "$rounds" ]; do
        a=$(SDL_AUDIODRIVER=dummy windowed "$ours" --window --sprites "$n" --frames "$frames")
        b=$(windowed love "$here" "$n" "$frames")
        c=$(SDL_AUDIODRIVER=dummy windowed "$floor" --window --sprites "$n" --frames "$frames")
        a_all="$a_all $a" b_all="$b_all $b" c_all="$c_all $c"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    a=$(best $a_all)
    # shellcheck disable=SC2086
    b=$(best $b_all)
    # shellcheck disable=SC2086
    c=$(best $c_all)
    echo "sprites=$n ours_ms_per_frame=$a peer_ms_per_frame=$b floor_ms_per_frame=$c" \
         "ours_over_peer=$(ratio "$a" "$b") ours_over_floor=$(ratio "$a" "$c") (rounds:$a_all |$b_all |$c_all)"
done
