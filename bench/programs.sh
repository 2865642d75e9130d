#!/usr/bin/env bash
# Whole-program timings (hyperfine, all commands in one run) and peak memory (GNU time) of
# the console programs beside their peers: the static empty program (the floor of a
# process start), numpy.polyfit of the same points, and the Heun run in plain double
# writing the same table with fprintf; and vibcompare's default comparison beside the
# three simulations it compares, run one after another.
#   bench/programs.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=$(cat "$build/python-interpreter")
# GNU time, the program (not the shell's keyword), for the peak memory.
gnu_time=$(type -P time) || { echo "programs.sh: GNU time is not on the PATH (Debian: time)" >&2; exit 1; }

mkdir -p "$work/n199" "$work/n32767" "$work/fit16" "$work/fit32767" "$work/peer32767"
printf '1 1 0.098 0.196 0 0 0 0 199\r\n' > "$work/n199/dan.txt"
printf '1 1 0.098 0.196 0 0 0 0 32767\r\n' > "$work/n32767/dan.txt"
cp "$work/n32767/dan.txt" "$work/peer32767/dan.txt"
{
  for i in $(seq 1 16); do echo "0.$((i + 9))"; done         # t = 0.10 .. 0.25
  for i in $(seq 1 16); do echo "$((i * i % 7)).5"; done
} > "$work/fit16/danV2.txt"
printf '16\r\n15\r\n' > "$work/fit16/answers.txt"
# 32767 points t = 0.0001 .. 3.2767 of a smooth curve, the largest fit of the program.
awk 'BEGIN {
  n = 32767
  for (i = 1; i <= n; ++i) printf "%.4f\r\n", i / 10000
  for (i = 1; i <= n; ++i) { t = i / 10000; printf "%.6f\r\n", sin(t) + 0.1 * t * t }
}' > "$work/fit32767/danV2.txt"
printf '32767\r\n15\r\n' > "$work/fit32767/answers.txt"

# label|folder|command|input
cases=(
  "empty program (static)|$work|$build/bench/empty_program|/dev/null"
  "vibheun2 n=199|$work/n199|$build/sim/vibheun2|/dev/null"
  "vibheun2 n=32767|$work/n32767|$build/sim/vibheun2|/dev/null"
  "Heun in double + fprintf n=32767|$work/peer32767|$build/bench/heun_peer|/dev/null"
  "lsqfitv2 16 points, degree 15|$work/fit16|$build/fit/lsqfitv2|answers.txt"
  "lsqfitv2 32767 points, degree 15|$work/fit32767|$build/fit/lsqfitv2|answers.txt"
  "numpy.polyfit 32767 points, degree 15|$work/fit32767|$python $here/polyfit_peer.py|answers.txt"
  "vibheun2, vibheun05, vibeuler1 one after another n=32767|$work/n32767|$build/sim/vibheun2 && $build/sim/vibheun05 && $build/sim/vibeuler1|/dev/null"
  "vibcompare n=32767 (the three runs and the exact motion)|$work/n32767|$build/vibcompare/vibcompare|/dev/null"
)

commands=()
labels=()
memory=()
for entry in "${cases[@]}"; do
  IFS='|' read -r label dir program input <<<"$entry"
  labels+=("$label")
  commands+=("cd $dir && $program < $input > /dev/null")
  if [[ $program == *"&&"* ]]; then  # a chain of programs: the largest of them
    memory+=("$(cd "$dir" && "$gnu_time" -f '%M' sh -c "$program" < "$input" 2>&1 >/dev/null | tail -n 1)")
  else
    # shellcheck disable=SC2086  # the command may carry an argument
    memory+=("$(cd "$dir" && "$gnu_time" -f '%M' $program < "$input" 2>&1 >/dev/null | tail -n 1)")
  fi
done
# hyperfine subtracts the time of starting the shell that runs each command.
hyperfine --warmup 3 --min-runs 30 --export-json "$work/t.json" "${commands[@]}" >/dev/null 2>&1

"$python" - "$work/t.json" "${labels[@]}" -- "${memory[@]}" <<'PY'
import json, sys
args = sys.argv[2:]
cut = args.index("--")
labels, memory = args[:cut], [int(m) for m in args[cut + 1:]]
results = json.load(open(sys.argv[1]))["results"]
median = {label: r["median"] * 1000 for label, r in zip(labels, results)}
cpu = {label: (r["user"] + r["system"]) * 1000 for label, r in zip(labels, results)}
kb = dict(zip(labels, memory))
print("| run | median time | processor time (mean) | peak memory |")
print("|---|---|---|---|")
for label in labels:
    print("| %s | %.2f ms | %.2f ms | %d KB |" % (label, median[label], cpu[label], kb[label]))
print()
def ratio(a, b):
    return median[a] / median[b]
empty = labels[0]
print("| ratio | value |")
print("|---|---|")
print("| numpy.polyfit / lsqfitv2, 32767 points (goal: at least 4) | %.2f |"
      % ratio(labels[6], labels[5]))
print("| vibheun2 / double + fprintf, n=32767 (goal: at most 0.8) | %.2f |"
      % ratio(labels[2], labels[3]))
print("| the same in processor time | %.2f |" % (cpu[labels[2]] / cpu[labels[3]]))
print("| vibcompare / the three programs one after another, n=32767 (goal: at most 2) | %.2f |"
      % ratio(labels[8], labels[7]))
print("| peak memory vibheun2 n=199 / empty program (goal: at most 2) | %.2f |"
      % (kb[labels[1]] / kb[empty]))
print("| peak memory lsqfitv2 16 points / empty program (goal: at most 2) | %.2f |"
      % (kb[labels[4]] / kb[empty]))
PY
