#!/bin/sh
# A windowed run under Xvfb against a headless GL run of the same script: both screenshots must
# agree within the tolerance (mean channel difference <= 1.0, at most 0.5 % of pixels more than 16
# apart). Exit 77 (skipped) when xvfb-run is not installed.
demo="$1"; compare="$2"; out="$3"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: windowed run skipped"
  exit 77
fi
set -e
rm -rf "$out"; mkdir -p "$out"
cat > "$out/script.txt" <<'SCRIPT'
wait 0.5
down 0 384 512
wait 0.25
screenshot shot.png
SCRIPT
cd "$out"
mkdir -p window headless
# Under the sanitizers, the X11 path leaks a little inside libdbus and the GL driver that SDL loads
# (outside our code, gone at exit): leak checking stays on for the headless runs only.
(cd window && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" xvfb-run -a -s "-screen 0 1024x1280x24" "$demo" --window 480x800 --data . \
   --script ../script.txt --trace trace.jsonl)
(cd headless && "$demo" --headless --renderer gl --window 480x800 --data . \
   --script ../script.txt --trace trace.jsonl)
"$compare" window/shot.png headless/shot.png 1.0 0.005
