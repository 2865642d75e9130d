#!/usr/bin/env bash
# Installs what is missing, builds the programs, and runs them on the bundled examples,
# with the path from a run to its picture (build/path/plot.png) and its fit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
scripts/run-examples.sh
