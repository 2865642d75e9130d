#!/usr/bin/env python3
"""Puts the page together in SITE from the modules built by scripts/web.sh: the page's
own files, its script joined from its parts in web/page/ (with the palette of the
graphics kit's table and the source of its worker), the example files as a script, and
each program (its module's loader and code) as a script too, so that the page needs no
request beyond its own files and also works opened as a file. SITE holds nothing else.

Usage: assemble.py MODULES SITE PROGRAM...   (MODULES: the folder of each program's
                                             module, its .js loader and its .wasm, and
                                             of programs.js, the build's list of them)
"""

import base64
import json
import os
import re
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

# The page's script, part by part, in this order: each part uses only those before it.
PAGE_PARTS = ["files.js", "programs.js", "console.js", "plot.js", "section.js", "live.js",
              "start.js"]

PAGE_HEAD = """// The page: one section per program, each run in a fresh instance of its WebAssembly
// module with its input files in the module's own file system. No framework, no request
// to any other place: the modules and the examples come with the page.
'use strict';
"""


def palette():
    """The 16 colours of the graphics kit's table (platform/grkit/kit.cpp), as [r, g, b]."""
    with open(os.path.join(ROOT, "platform", "grkit", "kit.cpp"), encoding="utf-8") as f:
        table = re.search(r"kPalette = \{\{(.*?)\}\};", f.read(), re.S).group(1)
    colours = [[int(c, 16) for c in rgb]
               for rgb in re.findall(r"\{0x(\w\w), 0x(\w\w), 0x(\w\w)\}", table)]
    if len(colours) != 16:
        sys.exit(f"assemble.py: {len(colours)} colours in the kit's palette, not 16")
    return colours


def page_script():
    with open(os.path.join(HERE, "worker.js"), encoding="utf-8") as f:
        worker = f.read()
    parts = [PAGE_HEAD,
             "// The graphics kit's colours, from its table in platform/grkit/kit.cpp.\n"
             f"const PALETTE = {json.dumps(palette())};\n"
             "// The worker's own script (web/worker.js); the programs' loaders follow it.\n"
             f"const WORKER_SOURCE = {json.dumps(worker)};\n"]
    for name in PAGE_PARTS:
        with open(os.path.join(HERE, "page", name), encoding="utf-8") as f:
            parts.append(f"\n// --- {name} " + "-" * (80 - 8 - len(name)) + "\n\n" + f.read())
    return "".join(parts)


def main():
    modules, site, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(os.path.join(site, "wasm"))
    for name in ("index.html", "page.css", "favicon.svg"):
        shutil.copyfile(os.path.join(HERE, name), os.path.join(site, name))
    shutil.copyfile(os.path.join(modules, "programs.js"), os.path.join(site, "programs.js"))
    with open(os.path.join(site, "page.js"), "w", encoding="utf-8") as f:
        f.write(page_script())
    examples = {}
    for name, path in EXAMPLES.items():
        with open(os.path.join(ROOT, path), "rb") as f:
            examples[name] = f.read().decode("latin-1")
    with open(os.path.join(site, "examples.js"), "w", encoding="ascii") as f:
        f.write("// The example input files, byte for byte.\n")
        f.write("window.vibExamples = " + json.dumps(examples, ensure_ascii=True) + ";\n")
    for program in programs:
        with open(os.path.join(modules, program + ".js"), encoding="utf-8") as f:
            loader = f.read()
        with open(os.path.join(modules, program + ".wasm"), "rb") as f:
            code = base64.b64encode(f.read()).decode("ascii")
        with open(os.path.join(site, "wasm", program + ".js"), "w", encoding="ascii") as f:
            f.write(f"// {program}: its module's loader (run in a worker) and its code.\n")
            f.write(f"window.vibCode[{json.dumps(program)}] = {{\n"
                    f"  loader: {json.dumps(loader, ensure_ascii=True)},\n  wasm: '{code}',\n}};\n")


if __name__ == "__main__":
    main()
