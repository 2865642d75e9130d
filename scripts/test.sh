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
trap 'stage "the end"' EXIT

stage "build and test"
cmake --preset default
cmake --build --preset default
ctest --preset default

stage "Debian package: pack the tested build, install into a scratch root, run"
scripts/package.sh --no-lint  # packs build/default, the build just tested
tests/package/package_test.sh build/vibsuite_*.deb build/default
tests/package/python_package_test.sh build/python3-vibsuite_*.deb build/default

stage "build and test with sanitizers"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

stage "the programs built to WebAssembly"
scripts/web.sh
"$(cat build/default/python-interpreter)" tests/web/node_exactness.py
"$(cat build/default/python-interpreter)" tests/web/browser_test.py

stage "fuzz targets, briefly"
scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
