#!/bin/sh
# Runs the sprite benchmark side by side: our engine (headless GL) and LOVE (under Xvfb), both on
# Mesa's llvmpipe. For each sprite count the two alternate for ROUNDS rounds (default 3) so machine
# noise hits both alike; the best time of each is reported with their ratio (ours / LOVE).
# Usage: bench/love/run.sh PATH/TO/bench_sprites [FRAMES]
set -eu
ours=${1:?usage: run.sh PATH/TO/bench_sprites [FRAMES]}
frames=${2:-200}
rounds=${ROUNDS:-3}
here=$(cd "$(dirname "$0")" && pwd)
command -v love >/dev/null || { echo "love is not installed (apt-get install love)" >&2; exit 1; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }
for n in 1000 10000 30000; do
    a_all="" b_all=""
    i=0
    while [ "$i" -lt "$rounds" ]; do
        a=$("$ours" --sprites "$n" --frames "$frames" | sed -n 's/.*ms_per_frame=//p')
        b=$(xvfb-run -a -s "-screen 0 1024x1200x24" love "$here" "$n" "$frames" 2>/dev/null |
            sed -n 's/.*ms_per_frame=//p')
        a_all="$a_all $a" b_all="$b_all $b"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    a=$(best $a_all)
    # shellcheck disable=SC2086
    b=$(best $b_all)
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
    echo "sprites=$n ours_ms_per_frame=$a love_ms_per_frame=$b ratio=$ratio (rounds:$a_all |$b_all)"
done
