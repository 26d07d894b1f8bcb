#!/usr/bin/env bash
# The C++ sources against the root's .clang-format (clang-format from tools/packages.txt).
#   bash tools/format.sh --check   lists the files whose formatting differs, with the count of lines
#                                  that would change; exit 1 when any does
#   bash tools/format.sh --apply   formats those files in place
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:---check}
case "$mode" in --check | --apply) ;; *) echo "usage: $0 --check | --apply" >&2; exit 2 ;; esac
command -v clang-format >/dev/null || bash tools/setup.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' | grep -v '/node_modules/')
differ=0 lines=0
for f in "${files[@]}"; do
  n=$(clang-format --style=file "$f" | diff -U0 "$f" - | grep -c '^[-+][^-+]' || true)
  [ "$n" -eq 0 ] && continue
  differ=$((differ + 1)) lines=$((lines + n))
  if [ "$mode" = --apply ]; then
    clang-format --style=file -i "$f"
  else
    echo "$f ($n lines)"
  fi
done
if [ "$mode" = --apply ]; then
  echo "formatted $differ of ${#files[@]} files ($lines lines changed)"
else
  echo "$differ of ${#files[@]} files differ from .clang-format ($lines lines)"
  [ "$differ" -eq 0 ]
fi
