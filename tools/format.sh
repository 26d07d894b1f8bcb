#!/usr/bin/env bash
# The C++ sources against the root's .clang-format (clang-format from tools/packages.txt).
#   bash tools/format.sh --check   lists the files whose formatting differs, with the count of places
#                                  clang-format would change; exit 1 when any does (exactly what
#                                  `clang-format --dry-run -Werror` rejects, blank lines included)
#   bash tools/format.sh --apply   formats those files in place
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:---check}
case "$mode" in --check | --apply) ;; *) echo "usage: $0 --check | --apply" >&2; exit 2 ;; esac
command -v clang-format >/dev/null || bash tools/setup.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' | grep -v '/node_modules/')
differ=0 lines=0
for f in "${files[@]}"; do
  clang-format --style=file --dry-run -Werror "$f" >/dev/null 2>&1 && continue
  n=$(clang-format --style=file --dry-run "$f" 2>&1 | grep -c ': error: \|: warning: ' || true)
  [ "$n" -gt 0 ] || n=1
  differ=$((differ + 1)) lines=$((lines + n))
  if [ "$mode" = --apply ]; then
    clang-format --style=file -i "$f"
  else
    echo "$f ($n places)"
  fi
done
if [ "$mode" = --apply ]; then
  echo "formatted $differ of ${#files[@]} files ($lines places changed)"
else
  echo "$differ of ${#files[@]} files differ from .clang-format ($lines places)"
  [ "$differ" -eq 0 ]
fi
