#!/bin/sh
# Launches the program headless with a fresh data folder, opens the parental gate from the main
# menu's more-apps control and prints the trace line of the gate shown (nothing when none showed).
#   open_gate.sh PROGRAM FOLDER [OPTION...]
set -u
program=$1
folder=$2
shift 2
rm -rf "$folder" && mkdir -p "$folder" || exit 1
# The more-apps control sits at (121, 455) of the menu's layer: (121, 466) in design points. The
# menu takes touches once its entrance is over, 2.1 s after it starts.
cat > "$folder/open.script" <<'SCRIPT'
until MainScreen 20
wait 2.5
down 1 121 466
up 1 121 466
wait 0.5
SCRIPT
"$program" --headless --renderer null --data "$folder/data" --start 1 --more-apps-url https://example.org \
    --script "$folder/open.script" --trace "$folder/trace.jsonl" --seconds 20 "$@" > "$folder/out.txt" 2>&1 ||
    { cat "$folder/out.txt" >&2; exit 1; }
grep '"ev":"overlay","kind":"gate","shown":true' "$folder/trace.jsonl"
