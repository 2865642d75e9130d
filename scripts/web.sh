#!/usr/bin/env bash
# Builds every program made with WEB (suite_program) to WebAssembly from the same sources,
# into build/web/:
#   build/web/site/            the page: index.html, its script and style, and the programs'
#                              modules as scripts
#   build/web/node/<program>   the program run by node on the current folder's files
# With --serve, then serves the page on 127.0.0.1 (port 8013, or the one given after it).
# The node programs behave like the native ones: the same files, standard output and exit
# code (tests/web/node_exactness.py).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh

# Debian's emscripten runs its JavaScript optimizer with node's module acorn, from the
# folder where Debian's node-acorn put it.
acorn=$( { dpkg-query -L node-acorn 2>/dev/null || true; } | sed -n 's|/acorn/package.json$||p')
if [ -z "$acorn" ]; then
  echo "web.sh: node's module acorn is missing (Debian: node-acorn, which emscripten needs)" >&2
  exit 1
fi
export NODE_PATH=${acorn%%$'\n'*}
web=build/web

build_variant() {
  local variant=$1
  # -O2: as fast as -O3 here, and its links (with Asyncify for the page) take half the time.
  emcmake cmake -S . -B "$web/cmake-$variant" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-O2 \
    -DVIB_BUILD_TESTS=OFF -DVIB_STATIC_PROGRAMS=OFF -DVIB_WEB_VARIANT="$variant" >/dev/null
  cmake --build "$web/cmake-$variant"
}

# Where a program's module lands in a variant's build tree.
module_of() {
  find "$web/cmake-$1" -name "$2.js" -not -path '*/CMakeFiles/*' | head -n 1
}

# The programs built to WebAssembly, from the list in a variant's build folder.
programs_of() {
  awk '$4 == "web" {print $1}' "$web/cmake-$1/programs"
}

# Builds a variant, sets `programs` to its programs, and copies each one's module (.js and
# .wasm) into a folder.
build_modules() {
  local variant=$1 folder=$2
  build_variant "$variant"
  mapfile -t programs < <(programs_of "$variant")
  mkdir -p "$folder"
  for program in "${programs[@]}"; do
    module=$(module_of "$variant" "$program")
    cp "$module" "${module%.js}.wasm" "$folder/"
  done
}

echo "== WebAssembly: the programs for node"
build_modules node "$web/node/wasm"
for program in "${programs[@]}"; do
  # The loader would fetch its .wasm with node's built-in fetch, which cannot read files.
  cat >"$web/node/$program" <<WRAPPER
#!/bin/sh
# $program built to WebAssembly, run by node in the current folder.
exec node --no-experimental-fetch "\$(dirname "\$(readlink -f "\$0")")/wasm/$program.js" "\$@"
WRAPPER
  chmod +x "$web/node/$program"
done

echo "== WebAssembly: the page"
build_modules site "$web/site-modules"
cp "$web/cmake-site/programs.json" "$web/cmake-site/facts.json" "$web/site-modules/"
# The python3 of the builds (python-interpreter, found by CMake).
python=$(cat "$web/cmake-site/python-interpreter")
"$python" web/assemble.py "$web/site-modules" "$web/site" "${programs[@]}"
echo "The page: $root/$web/site/index.html (it also works opened as a file)"

if [ "${1:-}" = "--serve" ]; then
  exec "$python" web/serve.py "$web/site" "${2:-8013}"
fi
