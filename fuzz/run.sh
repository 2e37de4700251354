#!/usr/bin/env bash
# Runs every fuzz target for a while, each on a copy of its seed corpus.
#
#   fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]
#
# BUILD_DIR is the fuzz build (cmake -DFUZZ=ON with clang, as `make fuzz`
# does). The corpora grow in BUILD_DIR/corpus/<target>; the seeds in
# fuzz/corpus are only read. Crash, leak and time-out inputs land in
# BUILD_DIR/artifacts. At most FUZZ_PARALLEL targets (default 4) run at once.
# Exit status 1 when any target failed; its log is printed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]}
build=$(cd "$build" && pwd)
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
parallel=${FUZZ_PARALLEL:-4}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz_*.cpp; do
    t=$(basename "$f" .cpp)
    targets+=("${t#fuzz_}")
  done
fi

mkdir -p "$build/corpus" "$build/artifacts" "$build/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1 bin="$build/fuzz/fuzz_$1" corpus="$build/corpus/$1" log="$build/logs/$1.log"
  if [ ! -x "$bin" ]; then
    echo "fuzz_$t: not built ($bin)" >"$log"
    echo 1 >"$build/logs/$t.rc"
    return
  fi
  mkdir -p "$corpus"
  [ -d "$here/corpus/$t" ] && cp -n "$here/corpus/$t"/* "$corpus"/ 2>/dev/null
  # -timeout: one input that takes this long is a hang; -rss_limit_mb bounds a
  # leak or a runaway buffer.
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$corpus" >"$log" 2>&1
  echo $? >"$build/logs/$t.rc"
}

status=0
report() {
  local t=$1 rc=$2 log="$build/logs/$1.log"
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ "$rc" -eq 0 ]; then
    printf '%-20s ok     %10s runs\n' "fuzz_$t" "${runs:-?}"
  else
    printf '%-20s FAILED (exit %s), log %s\n' "fuzz_$t" "$rc" "$log"
    grep -E -A40 'ERROR|check failed|Test unit written|not built' "$log" | head -60
    status=1
  fi
}

running=0
for t in "${targets[@]}"; do
  while [ "$running" -ge "$parallel" ]; do
    wait -n
    running=$((running - 1))
  done
  rm -f "$build/logs/$t.rc"
  run_one "$t" &
  running=$((running + 1))
done
wait
for t in "${targets[@]}"; do
  report "$t" "$(cat "$build/logs/$t.rc" 2>/dev/null || echo 1)"
done
exit $status
