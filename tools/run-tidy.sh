#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the project's own sources, in parallel, with
# the compile commands of the debug build (make debug writes them).
#   tools/run-tidy.sh [BUILD_DIR] [JOBS]
# Exit 1 when it finds anything; the findings are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
jobs=${2:-4}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) || { echo "run-tidy: clang-tidy not found" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "run-tidy: no $build/compile_commands.json (make debug)" >&2; exit 1; }
# The project's own translation units: what git holds and the build compiles
# (the page's binding too: the native build compiles it), not GoogleTest's.
mapfile -t files < <(git ls-files '*.cpp' | while read -r f; do
  grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# GCC's own warning options mean nothing to clang: it is told to ignore
# them. clang's -Wconversion also counts sign changes, which GCC's leaves
# alone and the build does not ask for.
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 "$tidy" -p "$build" --quiet \
  --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-sign-conversion >"$out" 2>/dev/null || true
findings=$(grep -cE '^/.*: (warning|error):' "$out" || true)
if [ "$findings" -gt 0 ]; then
  grep -E -A3 '^/.*: (warning|error):' "$out"
  echo "run-tidy: $findings findings in ${#files[@]} files" >&2
  exit 1
fi
echo "run-tidy: ${#files[@]} files, no findings"
