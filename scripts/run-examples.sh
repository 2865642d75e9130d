#!/usr/bin/env bash
# Runs the programs on the example inputs in a scratch folder and shows what they wrote.
#   scripts/run-examples.sh [BUILD_DIR]      (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build/default}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

show() {  # a file, with its CR LF line ends shown as plain lines
  echo "---- $(basename "$1")"
  tr -d '\r' < "$1"
  echo
}

echo "== Simulation of examples/sim/dan.txt: $(tr -d '\r\n' < examples/sim/dan.txt)"
mkdir "$work/sim" && cp examples/sim/dan.txt "$work/sim/"
(cd "$work/sim" && for p in vibheun2 vibheun05 vibeuler1; do "$build/sim/$p"; done)
for f in rez22.txt rez205.txt rez1.txt; do
  echo "---- $f (first 7 and last 4 of $(wc -l < "$work/sim/$f") lines)"
  tr -d '\r' < "$work/sim/$f" | sed -n '1,7p'
  echo "  ..."
  tr -d '\r' < "$work/sim/$f" | tail -n 4
done

echo
echo "== Fits of examples/fit (answers from answersV1.txt and answersV2.txt)"
mkdir "$work/fit" && cp examples/fit/* "$work/fit/"
(cd "$work/fit" && "$build/fit/lsqfitv1" < answersV1.txt && "$build/fit/lsqfitv2" < answersV2.txt)
show "$work/fit/rezV1.txt"
show "$work/fit/rezV2.txt"

echo
echo "== From a run to a picture and a fit: vibheun2 -> vibextract -> curveplot --png, in build/path"
path="$root/build/path"
rm -rf "$path" && mkdir -p "$path" && cp examples/sim/dan.txt "$path/"
summary=$(cd "$path" && "$build/sim/vibheun2" && "$build/vibextract/vibextract" rez22.txt)
echo "$summary" | tr -d '\r'
(cd "$path" && "$build/plot/curveplot" --png plot.png)
count=$(echo "$summary" | tr -d '\r' | sed -n "s/^count to answer in the fits' dialogue: //p")
(cd "$path" && printf '%s\n3\n' "$count" | "$build/fit/lsqfitv1" > /dev/null)
echo "---- rezV1.txt of the extracted danV1.txt, $count points, degree 3 (its last line)"
tail -n 1 "$path/rezV1.txt"
echo
echo "---- how good that fit is: fitview danV1.txt, and at degree 15 with its figure"
(cd "$path" && "$build/fitview/fitview" danV1.txt &&
   "$build/fitview/fitview" --degree 15 --png fit.png danV1.txt) | tr -d '\r'

echo
echo "== Comparing the step rules: vibcompare on examples/sim/dan.txt, in build/compare"
compare="$root/build/compare"
rm -rf "$compare" && mkdir -p "$compare" && cp examples/sim/dan.txt "$compare/"
(cd "$compare" && "$build/vibcompare/vibcompare" --run euler:1 --run heun:1 \
   --steps 200,400,800,1600,3200 --csv rows.csv --errors errors.csv --png compare.png) |
  tr -d '\r'

echo
echo "== Is the step good enough? vibmodes on examples/sim/dan.txt, in build/modes"
modes="$root/build/modes"
rm -rf "$modes" && mkdir -p "$modes" && cp examples/sim/dan.txt "$modes/"
(cd "$modes" && "$build/vibmodes/vibmodes" --rules euler,heun --frf frf.csv --png modes.png) |
  tr -d '\r'

echo
echo "== Plot of examples/plot"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -t 0 ]; then
  echo "curveplot opens its window; press Enter here or in the window to end it."
  (cd examples/plot && "$build/plot/curveplot")
else
  echo "No display here: the plot of these files is pictured in $root/docs/curveplot.png."
fi

echo
echo "The picture of the run: $path/plot.png"
echo "The figure of the fits of degree 15: $path/fit.png"
echo "The figure of the comparison (the README's docs/compare.png): $compare/compare.png"
echo "The frequency response of the example (the README's docs/modes.png): $modes/modes.png"
