#!/usr/bin/env bash
# Runs the programs on the example inputs in a scratch folder and shows their results.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Nothing to run yet."
