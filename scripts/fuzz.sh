#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a while from its seed corpus.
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
for t in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/${t#fuzz_}
  work=$(mktemp -d)
  artifacts=$root/build/fuzz/artifacts/$t
  mkdir -p "$artifacts"
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $t for ${seconds}s"
  # A crashing input is kept in build/fuzz/artifacts/<target>/; the whole report is shown.
  if ! (cd "$work" && "$root/build/fuzz/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" \
      > "$work/log" 2>&1); then
    tail -n 60 "$work/log"
    rm -rf "$work"
    echo "$t failed; the input is in $artifacts" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/log" || true
  rm -rf "$work"
done
