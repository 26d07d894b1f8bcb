#!/bin/sh
# Launches the program LAUNCHES times, opening the parental gate in each, and fails when any number
# is the first one asked in more than MOST of them: each launch draws its own from the system's
# entropy (chance alone puts a number four times in a hundred launches about once in 200 runs).
#   first_numbers.sh PROGRAM FOLDER LAUNCHES MOST
set -u
program=$1
folder=$2
launches=$3
most=$4
here=$(dirname "$0")
rm -rf "$folder" && mkdir -p "$folder" || exit 1
seq 1 "$launches" | xargs -P 4 -I N sh -c 'sh "$0" "$1" "$2/N" > "$2/N.line"' "$here/open_gate.sh" "$program" "$folder" ||
    { echo "a launch failed"; exit 1; }
for n in $(seq 1 "$launches"); do
    sed -n 's/.*"number":"\([0-9]*\)".*/\1/p' "$folder/$n.line" | grep . || { echo "launch $n showed no gate"; exit 1; }
done > "$folder/numbers.txt" || { cat "$folder/numbers.txt"; exit 1; }
same=$(sort "$folder/numbers.txt" | uniq -c | sort -rn | head -1)
echo "first numbers of $launches launches: $(sort -u "$folder/numbers.txt" | wc -l) different; the most common: $same"
test "$(echo "$same" | awk '{print $1}')" -le "$most"
