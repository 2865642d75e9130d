#!/usr/bin/env bash
# Builds the libFuzzer targets and runs them for a while from their seed corpora, all at
# once: each for the seconds given, side by side.
#   scripts/fuzz.sh            every target for 10 seconds
#   scripts/fuzz.sh 600        every target for ten minutes
#   scripts/fuzz.sh 60 fuzz_tokens
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
targets=("$@")
cmake --preset fuzz >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < build/fuzz/fuzz-targets  # written by the configure step
fi
cmake --build --preset fuzz --target "${targets[@]}"
root=$(pwd)
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT

# One target in its own folder, from a copy of its corpus; a crashing input is kept in
# build/fuzz/artifacts/<target>/.
run_target() {
  local t=$1 work=$runs/$1
  local artifacts=$root/build/fuzz/artifacts/$t
  mkdir -p "$work/corpus" "$artifacts"
  cp -r "tests/fuzz/corpus/${t#fuzz_}"/. "$work/corpus"/ 2>/dev/null || true
  (cd "$work" && "$root/build/fuzz/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" corpus \
    > log 2>&1)
}

echo "== ${targets[*]} for ${seconds}s, side by side"
pids=()
for t in "${targets[@]}"; do
  run_target "$t" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "== $t"
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$runs/$t/log" || true
  else
    # The whole report of a failed target is shown.
    tail -n 60 "$runs/$t/log"
    echo "$t failed; the input is in $root/build/fuzz/artifacts/$t" >&2
    failed=1
  fi
done
exit "$failed"
