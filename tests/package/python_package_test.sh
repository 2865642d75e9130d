#!/usr/bin/env bash
# Checks the Debian package of the module: unpacked into a scratch root (dpkg -x), the
# module there is the one a fresh Debian python3 imports from that folder alone, and it
# runs the example as the installed programs do; Depends names Debian's python3 of the
# module's version and numpy; files are root's with modes 0644; lintian finds nothing but
# the licence.
#   tests/package/python_package_test.sh DEB [REFERENCE_BUILD]   (default: build/default)
set -euo pipefail
deb=$(realpath "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
reference=$(realpath "${2:-$src/build/default}")
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $*"; }
field() { dpkg-deb --field "$deb" "$1"; }

step "unpack $(basename "$deb")"
dpkg-deb -x "$deb" "$root"
[ "$(field Package)" = python3-vibsuite ] || fail "the package is $(field Package)"
expected_name=python3-vibsuite_$(field Version)_$(field Architecture).deb
[ "$(basename "$deb")" = "$expected_name" ] || fail "the file is not named $expected_name"

step "files: owner root, modes 0755 (folders) and 0644"
while read -r mode owner _ _ _ path _; do
  [ "$owner" = root/root ] || fail "$path belongs to $owner"
  case $mode in
    d*) [ "$mode" = drwxr-xr-x ] || fail "$path has mode $mode" ;;
    *) [ "$mode" = -rw-r--r-- ] || fail "$path has mode $mode" ;;
  esac
done < <(dpkg-deb --contents "$deb")
modules=$root/usr/lib/python3/dist-packages
suffix=$("$python" -c "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))")
[ -f "$modules/vibsuite$suffix" ] || fail "no vibsuite$suffix in usr/lib/python3/dist-packages"
[ -f "$modules/vibsuite.pyi" ] || fail "no vibsuite.pyi beside the module"
for f in copyright changelog.gz; do
  [ -f "$root/usr/share/doc/python3-vibsuite/$f" ] || fail "no $f in usr/share/doc/python3-vibsuite"
done

step "Depends: Debian's python3 of the module's version, numpy"
version=$("$python" -c "import sys; print('%d.%d' % sys.version_info[:2])")
depends=$(field Depends)
for wanted in "python3 (>= $version)" "python3 (<< 3.$((${version#3.} + 1)))" python3-numpy; do
  case ", $depends," in *", $wanted,"*) ;; *) fail "Depends ($depends) lacks $wanted" ;; esac
done

step "a fresh python3 imports the installed module and runs the example"
mkdir -p "$work/run"
cp "$src/examples/sim/dan.txt" "$work/run/"
(cd "$work/run" && "$(find "$reference" -name vibcompare -type f -perm -u+x | sed -n 1p)" \
   --steps 200 --csv rows.csv > /dev/null) || fail "the tested vibcompare ended with $?"
(cd "$work/run" && env -i PATH=/usr/bin:/bin PYTHONPATH="$modules" "$python" -s - "$modules" <<'PY'
import csv, sys
import vibsuite
assert vibsuite.__file__.startswith(sys.argv[1]), vibsuite.__file__
assert vibsuite.run.__doc__ and "Table(t, y1, y2, V1, V2)" in vibsuite.run.__doc__
rows = list(csv.DictReader(open("rows.csv", newline="")))
for n in (None, 200):
    table = vibsuite.run("dan.txt", "heun", 2, n=n)
    counted = vibsuite.model("dan.txt")["n"] if n is None else n
    expected = [float(r["y1"]) for r in rows if r["run"] == "heun:2" and int(r["n"]) == counted]
    assert list(table.y1) == expected, n
try:
    vibsuite.run("1 1 0 0.196 0 0 0 0 100")
    raise SystemExit("no fault for d1 = 0")
except vibsuite.Fault as fault:
    assert fault.code == 200 and fault.words.startswith("d1 is 0"), fault
print("the installed module runs the example:", vibsuite.__version__)
PY
) || fail "the installed module did not run the example"

step "lintian"
lintian --allow-root "$deb" > "$work/lintian" 2>&1 || true
cat "$work/lintian"
if grep -E '^[EW]: ' "$work/lintian" | grep -v -i -E 'licen[cs]e' > "$work/faults"; then
  fail "lintian: $(cat "$work/faults")"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "the package passed every check"
