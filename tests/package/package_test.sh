#!/bin/sh
# package_test.sh BUILD APP_ID: makes the Debian package of the build folder BUILD with cpack,
# unpacks it with dpkg-deb into a temporary root (a new folder under $TMPDIR, outside the build folder,
# removed when the test passes), checks its control data and its install
# tree, and plays level 1 with the autoplay bot from the unpacked root, moved away from where it was
# unpacked, with nothing pointing at the build folder (no asset variable, another working folder).
# Every image and sound must come from the package. A run of the same program without the package's
# share folder must then miss its files: the build folder is out of reach, not merely unused.
# Exit 77 (skipped) when dpkg-deb or dpkg-shlibdeps is not installed.
set -u
build=$1
id=$2
cpack=${CPACK:-cpack}

for tool in dpkg-deb dpkg-shlibdeps "$cpack"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done

fail() {
    echo "FAIL: $*"
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/pan-and-plate-package.XXXXXX") || fail "cannot make a temporary folder"
echo "working in $work"
case "$work/" in "$(cd "$build" && pwd -P)"/*) fail "the temporary folder $work lies in the build folder" ;; esac
mkdir -p "$work/out" "$work/home" "$work/elsewhere" || fail "cannot make $work"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack did not make the package"
}
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb (see $work/cpack.log)"
echo "package: $deb ($(wc -c <"$deb") bytes)"

# The control data: the dependencies were found from the libraries the program links.
dpkg-deb --field "$deb" Package Version Section Depends Description | tee "$work/control.txt"
grep -q '^Section: games$' "$work/control.txt" || fail "the package is not in section games"
grep -q ' ;' "$work/control.txt" && fail "the description holds a list separator (' ;')"
for lib in libsdl2 libsdl2-mixer libpugixml libegl libgles libc6 libstdc++; do
    grep -q "^Depends:.*$lib" "$work/control.txt" || fail "the package does not depend on $lib"
done

# The install tree.
dpkg-deb -x "$deb" "$work/unpacked" || fail "dpkg-deb cannot unpack $deb"
(cd "$work/unpacked" && find . ! -type d | sort) >"$work/files.txt"
for f in usr/games/pan-and-plate usr/share/pan-and-plate/images.txt usr/share/pan-and-plate/background.mp3 \
         usr/share/pan-and-plate/splash-screen.png usr/share/pan-and-plate/2x/splash-screen.png \
         usr/share/pan-and-plate/2x/splash-screen.mesh usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/doc/pan-and-plate/copyright usr/share/doc/pan-and-plate/changelog.gz \
         usr/share/man/man6/pan-and-plate.6.gz; do
    grep -qx "./$f" "$work/files.txt" || fail "the package lacks /$f"
done
for n in 16 24 32 48 64 128 256 512; do
    grep -qx "./usr/share/icons/hicolor/${n}x${n}/apps/$id.png" "$work/files.txt" || fail "no ${n}x${n} icon"
done
if grep -v -e '^\./usr/games/' -e '^\./usr/share/' "$work/files.txt"; then
    fail "files outside /usr/games and /usr/share (above)"
fi

# Its documents: the manual page renders, and the program's version is the package's.
if command -v man >/dev/null 2>&1; then
    man -l "$work/unpacked/usr/share/man/man6/pan-and-plate.6.gz" >"$work/man.txt" 2>"$work/man.err" ||
        fail "man cannot render the manual page: $(cat "$work/man.err")"
    [ -s "$work/man.err" ] && fail "man reports on the manual page: $(cat "$work/man.err")"
    grep -q -- '--autoplay-levels' "$work/man.txt" || fail "the manual page lacks the options of --help"
fi
version=$(dpkg-deb --field "$deb" Version)
printed=$("$work/unpacked/usr/games/pan-and-plate" --version) || fail "--version failed"
[ "$printed" = "pan-and-plate $version" ] || fail "--version prints '$printed', the package is $version"
zcat "$work/unpacked/usr/share/doc/pan-and-plate/changelog.gz" | head -n 1 | grep -q "^pan-and-plate ($version) " ||
    fail "the changelog does not begin with version $version"

# Debian's own checker: no error, and no warning that is not listed here with its reason. (None is
# listed today; a new one is added as a line "TAG  why it stays".)
if command -v lintian >/dev/null 2>&1; then
    accepted_warnings=""
    lintian --no-cfg --display-level '>=warning' --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>"$work/lintian.err"
    cat "$work/lintian.txt"
    while read -r level pkg tag rest; do
        case $level in
            E:) fail "lintian error: $tag $rest" ;;
            W:) printf '%s\n' "$accepted_warnings" | grep -q "^$tag " || fail "lintian warning not accepted: $tag $rest" ;;
        esac
    done <"$work/lintian.txt"
    echo "lintian: no error, no warning beyond the accepted ones"
else
    echo "lintian is not installed: its check is skipped"
fi
echo "$(wc -l <"$work/files.txt") files unpacked"

# Moved after unpacking: the program finds its files relative to itself wherever it lies.
mv "$work/unpacked" "$work/moved" || fail "cannot move the unpacked tree"
program=$work/moved/usr/games/pan-and-plate
run() {
    (cd "$work/elsewhere" && env -u PAN_AND_PLATE_ASSETS -u PAN_AND_PLATE_DATA HOME="$work/home" \
        XDG_DATA_HOME="$work/home/data" "$program" --headless "$@")
}

run --autoplay --autoplay-levels 1 --trace "$work/play.jsonl" >"$work/play.log" 2>&1
status=$?
tail -n 3 "$work/play.log"
[ "$status" -eq 0 ] || fail "the unpacked program did not play level 1 to the end (status $status)"
grep -q "autoplay: every level completed" "$work/play.log" || fail "no completion line from the bot"
if grep "not found" "$work/play.log" "$work/play.jsonl"; then
    fail "the unpacked program missed files of its package (above)"
fi
[ -d "$work/home/data/pan-and-plate" ] || fail "the settings were not kept in the user's data folder"

# Without the package's assets the same program finds none: nothing falls back to the build folder.
mv "$work/moved/usr/share/pan-and-plate" "$work/moved/usr/share/away"
run --seconds 1 --trace "$work/bare.jsonl" >"$work/bare.log" 2>&1
grep -q 'Image \\"splash-screen.png\\" not found' "$work/bare.jsonl" ||
    fail "without its share folder the program still found its images (the build folder is in reach)"
mv "$work/moved/usr/share/away" "$work/moved/usr/share/pan-and-plate"
echo "the unpacked package plays level 1 from $work/moved"
rm -rf "$work"
