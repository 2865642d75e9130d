#!/usr/bin/env bash
# Checks the Debian package: unpacked into a scratch root (dpkg -x), every program there
# runs on examples/ and writes what the tested build writes (curveplot's picture also the
# README's picture, pixel for pixel); the manual pages render
# without a warning; Depends names exactly the packages of the libraries curveplot,
# vibcompare and fitview link, the font package and PLplot's cairo driver; files are
# root's with modes 0755/0644; lintian finds nothing but the licence.
#   tests/package/package_test.sh DEB [REFERENCE_BUILD]   (default: build/default of this tree)
set -euo pipefail
# (No pipe here ends its reader early: a writer stopped by SIGPIPE would fail the pipe.)
deb=$(realpath "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
reference=$(realpath "${2:-$src/build/default}")
# The suite's programs, from the list in the reference build ("<name> <kind> <page> ...").
[ -f "$reference/programs" ] || { echo "no list of programs in $reference" >&2; exit 1; }
mapfile -t programs < <(awk '{print $1}' "$reference/programs")
mapfile -t console_programs < <(awk '$2 == "console" {print $1}' "$reference/programs")
mapfile -t graphics_programs < <(awk '$2 == "graphics" {print $1}' "$reference/programs")
font=/usr/share/hershey-fonts/scriptc.jhf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $*"; }

step "unpack $(basename "$deb")"
dpkg-deb -x "$deb" "$root"
field() { dpkg-deb --field "$deb" "$1"; }

step "name, version and architecture"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture $(field Architecture), this machine $(dpkg --print-architecture)"
expected_name=vibsuite_$(field Version)_$(field Architecture).deb
[ "$(basename "$deb")" = "$expected_name" ] || fail "the file is not named $expected_name"

step "files: owner root, modes 0755 and 0644"
while read -r mode owner _ _ _ path _; do
  [ "$owner" = root/root ] || fail "$path belongs to $owner"
  case $mode in
    d*) [ "$mode" = drwxr-xr-x ] || fail "$path has mode $mode" ;;
    l*) ;;
    *) case $path in
         ./usr/bin/*) [ "$mode" = -rwxr-xr-x ] || fail "$path has mode $mode" ;;
         *) [ "$mode" = -rw-r--r-- ] || fail "$path has mode $mode" ;;
       esac ;;
  esac
done < <(dpkg-deb --contents "$deb")
installed=$(cd "$root/usr/bin" && ls | sort)
[ "$installed" = "$(printf '%s\n' "${programs[@]}" | sort)" ] ||
  fail "usr/bin holds $(echo $installed)"
[ -f "$root/usr/share/doc/vibsuite/README.md" ] || fail "no README in usr/share/doc/vibsuite"
[ -f "$root/usr/share/doc/vibsuite/model.md" ] || fail "no model.md in usr/share/doc/vibsuite"

step "Depends: the packages of the shared programs' libraries, the font, the driver"
# Each library the graphics programs need (curveplot, vibcompare, fitview), found as the
# loader finds it, and the package that owns it (under either name, as merged /usr
# registers some files under /lib); and the cairo driver that PLplot loads for their figures.
expected=(hershey-fonts-data plplot-driver-cairo)
for lib in $(for p in "${graphics_programs[@]}"; do readelf -d "$root/usr/bin/$p"; done |
             sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !found {print $NF; found = 1}')
  real=$(realpath "$path")
  owner=$( { dpkg -S "$real" || dpkg -S "${real#/usr}"; } 2>/dev/null | sed -n '1s/:.*//p')
  [ -n "$owner" ] || { fail "no package holds $lib ($real)"; continue; }
  expected+=("$owner")
done
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
[ "$depends" = "$(printf '%s\n' "${expected[@]}" | sort -u)" ] ||
  fail "Depends names $(echo $depends), the programs need $(printf '%s ' "${expected[@]}")"
for p in "${console_programs[@]}"; do
  [ -z "$(readelf -d "$root/usr/bin/$p" 2>/dev/null | grep NEEDED)" ] || fail "$p links shared libraries"
done

step "the installed programs on examples/, against $reference"
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY)
run_both() {  # folder, program, stdin file, arguments: runs the installed and the tested program
  local folder=$1 program=$2 input=$3
  shift 3
  for side in installed tested; do
    mkdir -p "$work/$side/$folder"
    cp -r "$src/examples/$folder/." "$work/$side/$folder/"
  done
  local exe_installed=$root/usr/bin/$program
  local exe_tested
  exe_tested=$(find "$reference" -name "$program" -type f -perm -u+x | sed -n 1p)
  (cd "$work/installed/$folder" && "${no_display[@]}" "$exe_installed" "$@" < "$input" > "$program.out") ||
    fail "installed $program ended with $?"
  (cd "$work/tested/$folder" && "${no_display[@]}" "$exe_tested" "$@" < "$input" > "$program.out") || true
}
for p in vibheun2 vibheun05 vibeuler1; do run_both sim "$p" /dev/null; done
run_both sim vibextract /dev/null rez22.txt
run_both sim vibcompare /dev/null --steps 200 --csv rows.csv --errors errors.csv
# curveplot's picture of examples/plot at the scale of the README's picture: the folder holds
# no font, so it matches that picture only when drawn with the font of hershey-fonts-data.
readme_picture=$src/docs/curveplot.png
scale=$(($(identify -format %w "$readme_picture") / 640))
run_both plot curveplot /dev/null --png plot.png --scale "$scale"
run_both fit lsqfitv1 "$src/examples/fit/answersV1.txt"
run_both fit lsqfitv2 "$src/examples/fit/answersV2.txt"
run_both fit fitview /dev/null --degree 1 --coefficients c.csv --csv points.csv --png fit.png \
  --svg fit.svg danV1.txt
# vibcompare measures the time of its steps: the one figure two runs need not share.
for side in installed tested; do
  python3 - "$work/$side/sim" <<'PY'
import csv, os, sys
folder = sys.argv[1]
def read(name):
    with open(os.path.join(folder, name), newline="") as f:
        return f.read()
def write(name, text):
    with open(os.path.join(folder, name), "w", newline="") as f:
        f.write(text)
rows = list(csv.reader(read("errors.csv").splitlines()))
at = rows[0].index("seconds")
for row in rows[1:]:
    row[at] = "-"
write("errors.csv", "".join(",".join(r) + "\r\n" for r in rows))
report = read("vibcompare.out").split("\r\n")
timed = False
for i, line in enumerate(report):
    if line.startswith("cost:"):
        timed = True
    elif not line:
        timed = False
    elif timed and not line.startswith("run "):
        report[i] = line.rsplit(" ", 1)[0] + " -"
write("vibcompare.out", "\r\n".join(report))
PY
done
diff -r "$work/tested" "$work/installed" > "$work/diff" ||
  fail "the installed programs write other files: $(head -n 20 "$work/diff")"
for f in sim/rez22.txt sim/rez205.txt sim/rez1.txt sim/D.txt sim/danV2.txt sim/rows.csv \
         sim/errors.csv fit/rezV1.txt fit/rezV2.txt plot/plot.png fit/c.csv fit/points.csv \
         fit/fit.png fit/fit.svg; do
  [ -s "$work/installed/$f" ] || fail "$f was not written"
done
differing=$(compare -metric AE "$readme_picture" "$work/installed/plot/plot.png" null: 2>&1) || true
[ "$differing" = 0 ] ||
  fail "curveplot --png differs from docs/curveplot.png in $differing pixels (its font $font?)"
# The session in vibextract's page shows what it prints for examples/sim/dan.txt.
shown=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/vibextract.1.gz" 2>/dev/null | sed 's/^ *//')
while read -r line; do
  echo "$shown" | grep -x -F -- "$line" > /dev/null ||
    fail "vibextract's page does not show the line it prints: $line"
done < <(tr -d '\r' < "$work/installed/sim/vibextract.out")
# vibcompare's figures through the installed PLplot and its cairo driver.
for format in png svg pdf; do
  (cd "$work/installed/sim" && "$root/usr/bin/vibcompare" --$format "compare.$format" > /dev/null) ||
    fail "installed vibcompare --$format ended with $?"
done
[ "$(head -c 4 "$work/installed/sim/compare.png" | od -An -c | tr -d ' ')" = "211PNG" ] ||
  fail "vibcompare --png wrote no PNG picture"
[ "$(head -c 5 "$work/installed/sim/compare.pdf")" = "%PDF-" ] || fail "vibcompare --pdf wrote no PDF"
grep -q "<svg" "$work/installed/sim/compare.svg" || fail "vibcompare --svg wrote no SVG"
# curveplot without a display: its no-display path (exit 1, its message line).
out=$(cd "$src/examples/plot" && env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/curveplot" \
        < /dev/null 2>/dev/null) && code=0 || code=$?
[ "$code" = 1 ] || fail "curveplot without a display ended with $code"
[ "$(echo "$out" | tr -d '\r')" = "Graphics Error: Graphics not initialized (use InitGraph)" ] ||
  fail "curveplot without a display wrote '$out'"
# curveplot in a window on a virtual display (the SDL2 of its Depends), ended by Enter.
if command -v xvfb-run > /dev/null; then
  (cd "$src/examples/plot" && echo | xvfb-run -a "$root/usr/bin/curveplot" > /dev/null) ||
    fail "curveplot in a window ended with $?"
else
  echo "skipped: curveplot in a window needs xvfb-run"
fi
for p in "${programs[@]}"; do
  "$root/usr/bin/$p" --version | tr -d '\r' | grep -x "$p $(field Version)" > /dev/null ||
    fail "$p --version does not name version $(field Version)"
done

step "manual pages"
man1=$root/usr/share/man/man1
for p in "${programs[@]}"; do
  page=$man1/$p.1.gz
  [ -e "$page" ] || { fail "no manual page $p.1.gz"; continue; }
  [ "$(gzip -l "$page" >/dev/null && echo ok)" = ok ] || fail "$p.1.gz is not gzipped"
  for width in 80 60; do
    warnings=$(MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $p.1.gz failed"
    [ -z "$warnings" ] || fail "man -l $p.1.gz at width $width: $warnings"
  done
  zcat "$page" | groff -ww -z -man 2>"$work/groff" || fail "groff failed on $p.1.gz"
  [ -s "$work/groff" ] && fail "groff warns on $p.1.gz: $(cat "$work/groff")"
done

step "lintian"
lintian --allow-root "$deb" > "$work/lintian" 2>&1 || true
cat "$work/lintian"
# The project has not chosen a licence yet; every other error or warning is a fault.
if grep -E '^[EW]: ' "$work/lintian" | grep -v -i -E 'licen[cs]e' > "$work/faults"; then
  fail "lintian: $(cat "$work/faults")"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "the package passed every check"
