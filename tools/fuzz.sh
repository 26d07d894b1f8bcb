#!/usr/bin/env bash
# Fuzzing the readers of outside input (fuzz/): builds the fuzz preset (clang, libFuzzer, address and
# undefined-behaviour sanitizers) and runs the targets on their seed corpora.
#   bash tools/fuzz.sh TARGET SECONDS   one target for that long; new inputs go to build/fuzz/corpus/TARGET
#   bash tools/fuzz.sh --ci             every target for 30 s (FUZZ_SECONDS=N to change), 4 at a time;
#                                       fails when any target finds a crash, a leak, a hang or a blow-up
#   bash tools/fuzz.sh --list           the target names
# A finding is written to build/fuzz/findings/TARGET/ (crash-*, leak-*, timeout-*, oom-*); make it a
# test of the normal suite with the file as its fixture, then mend the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
targets=(store particles sound_length script web_xml image command_line mesh)

usage() { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

build() {
    mkdir -p "$root/build"
    local log=$root/build/fuzz-build.log
    if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "${FUZZ_JOBS:-8}"; } >"$log" 2>&1; then
        tail -40 "$log" >&2
        echo "fuzz.sh: the fuzz build failed (build/fuzz-build.log)" >&2
        exit 2
    fi
}

dictionary() {
    case $1 in store|particles|web_xml) echo "-dict=$root/fuzz/xml.dict" ;; esac
}

# run TARGET SECONDS: libFuzzer on a working copy of the seeds; the seeds in the tree stay as they are.
run() {
    local name=$1 seconds=$2
    local bin=$root/build/fuzz/fuzz/fuzz_$name work=$root/build/fuzz/corpus/$name
    local findings=$root/build/fuzz/findings/$name log=$root/build/fuzz/logs/$name.log
    mkdir -p "$work" "$findings" "$(dirname "$log")"
    # The store logs every damaged file it moves aside: its target runs with the program's standard
    # error closed too (libFuzzer's and the sanitizers' reports still reach the log; run a finding
    # by hand to see the target's own words).
    local mask=1
    [[ $name == store ]] && mask=3
    "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -close_fd_mask=$mask -artifact_prefix="$findings/" $(dictionary "$name") "$work" "$root/fuzz/corpus/$name" \
        >"$log" 2>&1
}

summary() {
    local name=$1 log=$root/build/fuzz/logs/$1.log
    local runs cov ft
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
    echo "$name: ${runs:-?} runs, coverage ${cov:-?} edges, ${ft:-?} features"
}

case ${1:-} in
    --list) printf '%s\n' "${targets[@]}" ;;
    --ci)
        seconds=${FUZZ_SECONDS:-30}
        build
        failed=()
        pids=()
        names=()
        for name in "${targets[@]}"; do
            run "$name" "$seconds" &
            pids+=($!)
            names+=("$name")
            if ((${#pids[@]} == 4)); then
                for i in "${!pids[@]}"; do wait "${pids[$i]}" || failed+=("${names[$i]}"); done
                pids=()
                names=()
            fi
        done
        for i in "${!pids[@]}"; do wait "${pids[$i]}" || failed+=("${names[$i]}"); done
        for name in "${targets[@]}"; do summary "$name"; done
        if ((${#failed[@]})); then
            for name in "${failed[@]}"; do
                echo "fuzz_$name found a fault: build/fuzz/logs/$name.log, inputs in build/fuzz/findings/$name/" \
                     "(build/fuzz/fuzz/fuzz_$name FILE runs one again)" >&2
                grep -m1 -E '^==[0-9]+==ERROR|runtime error|^SUMMARY' "$root/build/fuzz/logs/$name.log" >&2 || true
            done
            exit 1
        fi
        echo "fuzz: every target ran ${seconds} s without a finding"
        ;;
    ""|-h|--help) usage ;;
    *)
        name=$1
        seconds=${2:-}
        [[ " ${targets[*]} " == *" $name "* ]] || { echo "fuzz.sh: no target '$name' (--list)" >&2; exit 2; }
        [[ $seconds =~ ^[0-9]+$ ]] || usage
        build
        status=0
        run "$name" "$seconds" || status=$?
        summary "$name"
        if ((status != 0)); then
            echo "fuzz_$name found a fault: build/fuzz/logs/$name.log, inputs in build/fuzz/findings/$name/" >&2
        fi
        exit "$status"
        ;;
esac
