#!/usr/bin/env bash
# Whole-program timings (hyperfine, all commands in one run), peak memory (GNU time) and
# instruction counts (valgrind's callgrind: exact, and unmoved by the machine's load) of
# the console programs beside their peers: the static empty program (the floor of a
# process start), numpy.polyfit of the same points, and the Heun run in plain double
# writing the same table with fprintf, and with std::to_chars into a 64 KiB buffer; and
# vibcompare's default comparison beside the three simulations it compares, run one after
# another; fitview's fit of the largest data file; and under node (the WebAssembly builds
# of scripts/web.sh, build/web/node/) vibheun2 n=199 beside `node -e 0` and fitview beside
# the native one. The ratios come from paired runs, the two programs in turn, the median of the
# pairs' ratios, so that a change in the machine's speed during the run moves both alike.
#   bench/programs.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
node_programs=$here/../build/web/node
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=$(cat "$build/python-interpreter")
# GNU time, the program (not the shell's keyword), for the peak memory.
gnu_time=$(type -P time) || { echo "programs.sh: GNU time is not on the PATH (Debian: time)" >&2; exit 1; }
# valgrind, for the instruction counts.
valgrind=$(type -P valgrind) || { echo "programs.sh: valgrind is not on the PATH (Debian: valgrind)" >&2; exit 1; }

mkdir -p "$work/n199" "$work/n32767" "$work/fit16" "$work/fit32767" "$work/peer32767" \
  "$work/chars32767"
printf '1 1 0.098 0.196 0 0 0 0 199\r\n' > "$work/n199/dan.txt"
printf '1 1 0.098 0.196 0 0 0 0 32767\r\n' > "$work/n32767/dan.txt"
cp "$work/n32767/dan.txt" "$work/peer32767/dan.txt"
cp "$work/n32767/dan.txt" "$work/chars32767/dan.txt"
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
  "Heun in double + to_chars n=32767|$work/chars32767|$build/bench/heun_peer_tochars|/dev/null"
  "lsqfitv2 16 points, degree 15|$work/fit16|$build/fit/lsqfitv2|answers.txt"
  "lsqfitv2 32767 points, degree 15|$work/fit32767|$build/fit/lsqfitv2|answers.txt"
  "numpy.polyfit 32767 points, degree 15|$work/fit32767|$python $here/polyfit_peer.py|answers.txt"
  "vibheun2, vibheun05, vibeuler1 one after another n=32767|$work/n32767|$build/sim/vibheun2 && $build/sim/vibheun05 && $build/sim/vibeuler1|/dev/null"
  "vibcompare n=32767 (the three runs and the exact motion)|$work/n32767|$build/vibcompare/vibcompare|/dev/null"
  "fitview 32767 points, degree 15|$work/fit32767|$build/fitview/fitview --degree 15 danV2.txt|/dev/null"
)
if [ -x "$node_programs/vibheun2" ] && [ -x "$node_programs/fitview" ]; then
  cases+=(
    "node -e 0|$work|node -e 0|/dev/null"
    "vibheun2 n=199 under node|$work/n199|$node_programs/vibheun2|/dev/null"
    "fitview 32767 points, degree 15 under node|$work/fit32767|$node_programs/fitview --degree 15 danV2.txt|/dev/null"
  )
else
  echo "programs.sh: no node builds in build/web/node (scripts/web.sh); the node rows left out" >&2
fi

commands=()
labels=()
memory=()
instructions=()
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
  if [[ $program == "$build"/* && $program != *"&&"* ]]; then  # one native program
    # shellcheck disable=SC2086  # the command may carry an argument
    instructions+=("$(cd "$dir" && "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null \
      $program < "$input" 2>&1 >/dev/null | sed -n 's/.*Collected : //p')")
  else
    instructions+=(0)
  fi
done
# hyperfine subtracts the time of starting the shell that runs each command.
hyperfine --warmup 3 --min-runs 30 --export-json "$work/t.json" "${commands[@]}" >/dev/null 2>&1

"$python" - "$work/t.json" "${labels[@]}" -- "${memory[@]}" -- "${instructions[@]}" \
  -- "${commands[@]}" <<'PY'
import json, os, statistics, subprocess, sys, time
args = sys.argv[2:]
parts, part = [], []
for a in args:
    if a == "--":
        parts.append(part)
        part = []
    else:
        part.append(a)
parts.append(part)
labels, memory, instructions, commands = parts
memory = [int(m) for m in memory]
instructions = [int(i.replace(",", "")) for i in instructions]
results = json.load(open(sys.argv[1]))["results"]
median = {label: r["median"] * 1000 for label, r in zip(labels, results)}
cpu = {label: (r["user"] + r["system"]) * 1000 for label, r in zip(labels, results)}
kb = dict(zip(labels, memory))
count = dict(zip(labels, instructions))
command = dict(zip(labels, commands))
print("| run | median time | processor time (mean) | peak memory | instructions |")
print("|---|---|---|---|---|")
for label in labels:
    counted = "{:,}".format(count[label]) if count[label] else "-"
    print("| %s | %.2f ms | %.2f ms | %d KB | %s |"
          % (label, median[label], cpu[label], kb[label], counted))
print()


def run(label):
    """Wall and processor time of one run of a command, in seconds."""
    started = time.perf_counter()
    child = subprocess.Popen(["sh", "-c", command[label]])
    _, _, usage = os.wait4(child.pid, 0)
    return time.perf_counter() - started, usage.ru_utime + usage.ru_stime


def paired(a, b, pairs=21):
    """Medians of the ratios a / b over runs in turn (a b a b ...), wall and processor."""
    run(a), run(b)  # warm-up
    walls, cpus = [], []
    for _ in range(pairs):
        (wa, ca), (wb, cb) = run(a), run(b)
        walls.append(wa / wb)
        cpus.append(ca / cb if cb > 0 else float("nan"))
    return statistics.median(walls), statistics.median(cpus)


(empty, n199, n32767, fprintf_peer, chars_peer, fit16, fit32767, numpy_peer, three,
 vibcompare, fitview) = labels[:11]
node_empty, node_n199, node_fitview = labels[11:] if len(labels) > 11 else (None,) * 3
rows, points = 32768, 32767  # vibheun2 writes n + 1 rows; the fit reads 32767 points
print("| ratio (paired runs) | wall | processor |")
print("|---|---|---|")
for text, a, b in [
    ("lsqfitv2 32767 points, degree 15 / numpy.polyfit (goal: at most 0.2)", fit32767, numpy_peer),
    ("vibheun2 n=32767 / double + fprintf (goal: at most 0.5)", n32767, fprintf_peer),
    ("vibheun2 n=32767 / double + to_chars (goal: at most 1.0)", n32767, chars_peer),
    ("vibcompare / the three programs one after another, n=32767 (goal: at most 2)",
     vibcompare, three),
    ("vibheun2 n=199 under node / node -e 0 (goal: at most 1.3)", node_n199, node_empty),
    ("fitview 32767 points, degree 15: under node / native (goal: at most 3)", node_fitview,
     fitview),
]:
    if b is None or a is None:
        continue
    print("| %s | %.2f | %.2f |" % ((text,) + paired(a, b)))
print()
print("| count | value |")
print("|---|---|")
print("| instructions a table row, vibheun2 n=32767 (goal: at most 3,000) | {:,} |"
      .format(round(count[n32767] / rows)))
print("| the same, double + fprintf / double + to_chars | {:,} / {:,} |"
      .format(round(count[fprintf_peer] / rows), round(count[chars_peer] / rows)))
print("| instructions a point, lsqfitv2 32767 points, degree 15 (goal: at most 7,000) | {:,} |"
      .format(round(count[fit32767] / points)))
print("| peak memory vibheun2 n=199 (goal: at most 1,000 KB) | %d KB, %.2f of the empty program |"
      % (kb[n199], kb[n199] / kb[empty]))
print("| peak memory fitview 32767 points, degree 15 (goal: at most 15 MB) | %d KB |" % kb[fitview])
print("| peak memory lsqfitv2 16 points / empty program (goal: at most 2) | %.2f |"
      % (kb[fit16] / kb[empty]))
PY
