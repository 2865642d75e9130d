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
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(sed -n 's/^foreach(target \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt))
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"
for t in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/${t#fuzz_}
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $t for ${seconds}s"
  (cd "$work" && "$OLDPWD/build/fuzz/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>&1 | tail -n 3)
  rm -rf "$work"
done
