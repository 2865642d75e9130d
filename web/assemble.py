#!/usr/bin/env python3
"""Puts the page together in SITE (whose wasm/ holds the modules built by scripts/web.sh):
the page's own files, the example files as a script, and each module's code as a script
too, so that the page needs no request beyond its own files and also works opened as a
file.

Usage: assemble.py SITE PROGRAM...
"""

import base64
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# The examples that fill the inputs, by file name.
EXAMPLES = {
    "dan.txt": "examples/sim/dan.txt",
    "danV1.txt": "examples/fit/danV1.txt",
    "danV2.txt": "examples/fit/danV2.txt",
    "D.txt": "examples/plot/D.txt",
    "D2.txt": "examples/plot/D2.txt",
    "V1.txt": "examples/plot/V1.txt",
    "V2.txt": "examples/plot/V2.txt",
}


def main():
    site, programs = sys.argv[1], sys.argv[2:]
    for name in ("index.html", "page.js", "page.css"):
        shutil.copyfile(os.path.join(HERE, name), os.path.join(site, name))
    examples = {}
    for name, path in EXAMPLES.items():
        with open(os.path.join(ROOT, path), "rb") as f:
            examples[name] = f.read().decode("latin-1")
    with open(os.path.join(site, "examples.js"), "w", encoding="ascii") as f:
        f.write("// The example input files, byte for byte.\n")
        f.write("window.vibExamples = " + json.dumps(examples, ensure_ascii=True) + ";\n")
    for program in programs:
        with open(os.path.join(site, "wasm", program + ".wasm"), "rb") as f:
            code = base64.b64encode(f.read()).decode("ascii")
        with open(os.path.join(site, "wasm", program + ".wasm.js"), "w", encoding="ascii") as f:
            f.write(f"window.vibWasm[{json.dumps(program)}] = '{code}';\n")


if __name__ == "__main__":
    main()
