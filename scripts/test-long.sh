#!/usr/bin/env bash
# The long checks: ten million random operations against MPFR, the WebAssembly builds on
# every whole-program case and 600 random inputs, and every fuzz target for ten minutes
# (FUZZ_SECONDS sets another time).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset long
scripts/web.sh
"$(cat build/default/python-interpreter)" tests/web/node_exactness.py --long
scripts/fuzz.sh "${FUZZ_SECONDS:-600}"
