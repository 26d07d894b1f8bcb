#!/bin/sh
# The menu in a window under Xvfb: on the GL ES context the window asks for first, and with every
# GL ES context refused (refuse_gles.so preloaded), so that the window falls back to desktop GL:
# Mesa's own (a compatibility context that also takes GLSL ES shaders), and Mesa held to GL 2.1
# without ES shaders (GLSL 1.20 only). Each desktop picture must agree with the GL ES one within
# 2/255 on every channel of every pixel, and no run may fail to build a shader. Exit 77 (skipped)
# when xvfb-run is not installed.
game="$1"; shim="$2"; compare="$3"; out="$4"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: windowed run skipped"
  exit 77
fi
set -e
rm -rf "$out"; mkdir -p "$out/es/data" "$out/desktop/data" "$out/gl21/data"
cat > "$out/script.txt" <<'SCRIPT'
until MainScreen 15
wait 1
screenshot shot.png
SCRIPT
# One display each. The settings of a run (the shim above all) reach the game alone, not the X
# server or the scripts around it. The sanitizers' leak check stays off in the X11 and driver
# libraries (see window_test.sh), and the preloaded shim may come before their runtime.
run() {
  name="$1"; shift
  (cd "$out/$name" && xvfb-run -a -s "-screen 0 1024x1280x24" env "$@" \
     ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
     "$game" --window 390x650 --seed 4 --start 1 --no-hints --data data \
     --script ../script.txt --trace trace.jsonl >log.txt 2>&1) || { cat "$out/$name/log.txt"; exit 1; }
}
run es
run desktop LD_PRELOAD="$shim"
run gl21 LD_PRELOAD="$shim" MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120 \
  MESA_EXTENSION_OVERRIDE=-GL_ARB_ES2_compatibility
if grep -q "refuse_gles" "$out/es/log.txt"; then echo "the GL ES run was refused"; exit 1; fi
status=0
for run in desktop gl21; do
  if ! grep -q "GL ES context refused" "$out/$run/log.txt"; then echo "$run: the shim refused nothing"; status=1; fi
  echo "$run:"
  "$compare" "$out/$run/shot.png" "$out/es/shot.png" 255 0 2 || status=1
done
if grep "GL program\|GL shader" "$out"/*/log.txt; then echo "a GL program did not build"; status=1; fi
exit $status
