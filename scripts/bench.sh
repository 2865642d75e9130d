#!/usr/bin/env bash
# Runs every benchmark and prints short tables: the real arithmetic beside MPFR at 40 bits
# and native double (Google Benchmark), the whole programs beside their peers (hyperfine,
# GNU time, valgrind's instruction counts, paired runs for the ratios), and the page in
# headless Chromium beside the native programs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo
build/bench/bench/real6_bench --benchmark_min_time=0.2 --benchmark_format=json 2>/dev/null |
  "$(cat build/bench/python-interpreter)" -c '
import json, sys
rows = {}
for b in json.load(sys.stdin)["benchmarks"]:
    op, kind = b["name"].split("/")
    rows.setdefault(op, {})[kind] = b["real_time"]
print("| operation | Real6 | MPFR 40 bits | double | MPFR / Real6 |")
print("|---|---|---|---|---|")
for op, r in rows.items():
    cell = lambda k: "%.1f ns" % r[k] if k in r else "-"
    faster = "%.1f" % (r["mpfr40"] / r["Real6"]) if "mpfr40" in r else "-"
    print("| %s | %s | %s | %s | %s |" % (op, cell("Real6"), cell("mpfr40"), cell("double"), faster))
'
echo
# The WebAssembly builds first: the whole programs are timed under node too.
scripts/web.sh >/dev/null ||
  echo "bench.sh: the WebAssembly builds failed; the node rows take what build/web holds" >&2
bench/programs.sh build/bench
echo
# The module vibsuite beside the native programs.
"$(cat build/bench/python-interpreter)" bench/python_bench.py build/bench
echo
# The page in headless Chromium beside the native vibheun2 of the bench build.
"$(cat build/bench/python-interpreter)" bench/web_bench.py
