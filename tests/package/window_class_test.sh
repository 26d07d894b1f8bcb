#!/bin/sh
# window_class_test.sh PROGRAM DESKTOP_FILE: the game's window, opened under Xvfb, carries the class
# its menu entry names (StartupWMClass, which is also the entry's id), so a dock shows the running
# game as its launcher. Read with xprop, as a desktop reads it. Exit 77 (skipped) without Xvfb or
# the X utilities.
set -u
program=$1
entry=$2
for tool in xvfb-run xprop xwininfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
id=$(basename "$entry" .desktop)
[ -n "$class" ] || { echo "FAIL: $entry names no StartupWMClass"; exit 1; }
[ "$class" = "$id" ] || { echo "FAIL: StartupWMClass $class is not the entry's id $id"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pan-and-plate-wmclass.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export PP_TEST_PROGRAM="$program" PP_TEST_WORK="$work"
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 800x1000x24" sh -c '
    "$PP_TEST_PROGRAM" --data "$PP_TEST_WORK/data" --seconds 20 >"$PP_TEST_WORK/run.log" 2>&1 &
    game=$!
    # Waits for the window to be mapped (the program starts in well under a second; 20 s at most).
    window=""
    tries=0
    while [ -z "$window" ] && [ $tries -lt 200 ] && kill -0 $game 2>/dev/null; do
        window=$(xwininfo -root -tree 2>/dev/null | awk "/\"Pan & Plate\"/ { print \$1; exit }")
        [ -n "$window" ] || sleep 0.1
        tries=$((tries + 1))
    done
    if [ -z "$window" ]; then
        echo "no window titled Pan & Plate appeared"; cat "$PP_TEST_WORK/run.log"; kill $game 2>/dev/null; exit 1
    fi
    xprop -id "$window" WM_CLASS | tee "$PP_TEST_WORK/class.txt"
    kill $game 2>/dev/null
    wait $game 2>/dev/null
    exit 0
' || { echo "FAIL: the window could not be read"; exit 1; }
expected="WM_CLASS(STRING) = \"$class\", \"$class\""
got=$(cat "$work/class.txt")
[ "$got" = "$expected" ] || { echo "FAIL: the window's class is $got, the entry names $class"; exit 1; }
echo "the window's class is the menu entry's: $class"
