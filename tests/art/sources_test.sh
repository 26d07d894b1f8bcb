#!/bin/sh
# sources_test.sh SOURCE_DIR: the committed art sources are what the art generator writes. The
# generator (tools/art) runs in a copy of the tree's tools/ and assets/, and every file it writes
# there (the SVGs, the bands' strips, the parental gate's words, the image manifest) must equal the
# committed one byte for byte: a drawing changed in the generator but not written out, or an SVG
# edited by hand that the generator would overwrite, fails here with the files named.
set -u
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/pan-and-plate-art.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cp -R "$src/tools" "$src/assets" "$work/" || exit 1
# Every file the generator may write starts out absent, so what it leaves out shows too.
(cd "$work" && find assets -type f \( -name '*.svg' -o -path 'assets/manifest/images.txt' \) | sort) >"$work/before.txt"
(cd "$work" && python3 tools/art/make_images.py) >"$work/run.log" 2>&1 || {
    cat "$work/run.log"
    echo "FAIL: the art generator did not run"
    exit 1
}
status=0
changed=$(cd "$work" && for f in $(cat before.txt); do cmp -s "$f" "$src/$f" || echo "$f"; done)
if [ -n "$changed" ]; then
    echo "FAIL: the generator writes these otherwise than they are committed (run python3 tools/art/make_images.py and commit):"
    printf '  %s\n' $changed
    status=1
fi
new=$(cd "$work" && find assets -type f \( -name '*.svg' -o -path 'assets/manifest/images.txt' \) | sort | comm -13 before.txt -)
if [ -n "$new" ]; then
    echo "FAIL: the generator writes files that are not committed:"
    printf '  %s\n' $new
    status=1
fi
[ $status -eq 0 ] && echo "the committed art sources are what the generator writes ($(wc -l <"$work/before.txt") files compared)"
exit $status
