#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a number of seconds each:
#   fuzz/run.sh BUILD_DIR SECONDS
# Seeds come from fuzz/seeds/<target without fuzz_>/, tokens from fuzz/<that name>.dict;
# what a target finds stays in BUILD_DIR/corpus/<target>/ for the next run, and
# a crashing input is saved as BUILD_DIR/crash-* (rerun: BUILD_DIR/bin/<target> FILE).
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
status=0
# Each target alone in a process: two at a time, one a core.
fuzz_one() {
  local target=$1 name corpus seeds dict
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/seeds/${name#fuzz_}" ] && seeds=("$here/seeds/${name#fuzz_}")
  dict=()
  [ -f "$here/${name#fuzz_}.dict" ] && dict=(-dict="$here/${name#fuzz_}.dict")
  echo "fuzzing $name for $seconds s"
  if ! "$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
      "${dict[@]}" -artifact_prefix="$build/" "$corpus" "${seeds[@]}" \
      >"$build/$name.log" 2>&1; then
    echo "FAILED: $name (see $build/$name.log)"
    tail -n 40 "$build/$name.log"
    return 1
  fi
  grep -E '^Done|#[0-9]+.*DONE' "$build/$name.log" | tail -n 1 || true
}
pids=()
for target in "$build"/bin/fuzz_*; do
  fuzz_one "$target" &
  pids+=($!)
  if ((${#pids[@]} == 2)); then
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    pids=()
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
