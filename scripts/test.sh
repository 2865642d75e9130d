#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite: the
# optimised build, the Debian package, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the WebAssembly builds against the native programs (under
# node and in headless Chromium), and a short run of every fuzz target. The long checks run with scripts/test-long.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Each stage's heading, with the minutes and seconds the one before it took.
started=$SECONDS
stage() {
  printf '== (%dm%02ds) %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$1"
  started=$SECONDS
}

# The later stages' builds run beside the tests, one after another at the lowest priority,
# so that they take only the processor time the tests leave: the sanitizer build, then the
# WebAssembly builds, then the fuzz targets. Each is waited for before its tests; its output
# is shown there, and a failed build fails the command there.
builds=build/beside
rm -rf "$builds"
mkdir -p "$builds"
beside() {  # name, command...: one build of the chain, its output in build/beside/<name>
  local name=$1
  shift
  if "$@" >"$builds/$name.log" 2>&1; then touch "$builds/$name.done"; else touch "$builds/$name.failed"; fi
}
waitFor() {  # name: waits for that build, shows its output, and stops if it failed
  while [ ! -e "$builds/$1.done" ] && [ ! -e "$builds/$1.failed" ]; do sleep 1; done
  cat "$builds/$1.log"
  if [ -e "$builds/$1.failed" ]; then
    echo "test.sh: the build $1 failed (its output is above)" >&2
    exit 1
  fi
}
chain=""
trap '[ -z "$chain" ] || kill -- -"$chain" 2>/dev/null || true; stage "the end"' EXIT

stage "build and test"
cmake --preset default
cmake --build --preset default
export -f beside
setsid nice -n 19 bash -c 'builds=$0
  beside sanitizers sh -c "cmake --preset asan && cmake --build --preset asan"
  beside web scripts/web.sh
  beside fuzz sh -c "cmake --preset fuzz && cmake --build --preset fuzz --target \$(cat build/fuzz/fuzz-targets)"' \
  "$builds" &
chain=$!
ctest --preset default

stage "Debian package: pack the tested build, install into a scratch root, run"
scripts/package.sh --no-lint  # packs build/default, the build just tested
tests/package/package_test.sh build/vibsuite_*.deb build/default
tests/package/python_package_test.sh build/python3-vibsuite_*.deb build/default

stage "build and test with sanitizers"
waitFor sanitizers
ctest --preset asan

stage "the programs built to WebAssembly"
waitFor web
"$(cat build/default/python-interpreter)" tests/web/node_exactness.py
"$(cat build/default/python-interpreter)" tests/web/browser_test.py

stage "fuzz targets, briefly"
waitFor fuzz
scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
