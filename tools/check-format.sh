#!/usr/bin/env bash
# clang-format (.clang-format) over the project's own .cpp and .h files.
#   tools/check-format.sh           lists the files it would change; exit 1 if any
#   tools/check-format.sh --report  the same list, exit 0 (until the tree is formatted)
#   tools/check-format.sh --fix     formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-check}
fmt=$(command -v clang-format-14 || command -v clang-format) || { echo "check-format: clang-format not found" >&2; exit 1; }
# What git holds: the project's own sources.
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "$mode" = --fix ]; then
  printf '%s\n' "${files[@]}" | xargs -P 4 -n 16 "$fmt" -i
  echo "check-format: formatted ${#files[@]} files"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ "${#bad[@]}" -eq 0 ]; then
  echo "check-format: ${#files[@]} files formatted"
  exit 0
fi
printf 'not formatted: %s\n' "${bad[@]}"
echo "check-format: ${#bad[@]} of ${#files[@]} files not formatted (tools/check-format.sh --fix)"
[ "$mode" = --report ] && exit 0
exit 1
