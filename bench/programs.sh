#!/usr/bin/env bash
# Whole-program timings (hyperfine) and peak memory (GNU time) of the console programs,
# beside an empty C program as the floor of a process start.
#   bench/programs.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'int main(void) { return 0; }\n' > "$work/empty.c"
cc -O2 "$work/empty.c" -o "$work/empty"

mkdir -p "$work/n199" "$work/n32767" "$work/fit16"
printf '1 1 0.098 0.196 0 0 0 0 199\r\n' > "$work/n199/dan.txt"
printf '1 1 0.098 0.196 0 0 0 0 32767\r\n' > "$work/n32767/dan.txt"
{
  for i in $(seq 1 16); do echo "0.$((i + 9))"; done         # t = 0.10 .. 0.25
  for i in $(seq 1 16); do echo "$((i * i % 7)).5"; done
} > "$work/fit16/danV2.txt"
printf '16\r\n15\r\n' > "$work/fit16/answers.txt"

cases=(
  "empty program|$work|$work/empty|/dev/null"
  "vibheun2 n=199|$work/n199|$build/sim/vibheun2|/dev/null"
  "vibheun2 n=32767|$work/n32767|$build/sim/vibheun2|/dev/null"
  "lsqfitv2 16 points, degree 15|$work/fit16|$build/fit/lsqfitv2|answers.txt"
)

printf '| run | mean time | peak memory |\n|---|---|---|\n'
for entry in "${cases[@]}"; do
  IFS='|' read -r label dir program input <<<"$entry"
  # hyperfine subtracts the time of starting the shell that runs the command.
  (cd "$dir" && hyperfine --warmup 5 --min-runs 30 --export-json "$work/t.json" \
      "$program < $input > /dev/null" >/dev/null 2>&1)
  mean=$(/usr/bin/python3 -c "import json;print('%.2f ms' % (json.load(open('$work/t.json'))['results'][0]['mean']*1000))")
  memory=$(cd "$dir" && /usr/bin/time -f '%M' "$program" < "$input" 2>&1 >/dev/null | tail -n 1)
  printf '| %s | %s | %s KB |\n' "$label" "$mean" "$memory"
done
