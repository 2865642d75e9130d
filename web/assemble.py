#!/usr/bin/env python3
"""Puts the page together in SITE from the modules built by scripts/web.sh: the page's
own files; its script, the ES modules of web/page/ joined into one (each module in a
scope of its own that gives its importers the names it exports, so that the page also
works opened as a file, where a browser loads no modules); the program list of the build
(programs.json), the facts of the programs' code (facts.json), the palette of the graphics kit's table, the example files and the workers'
sources (with fflate's zip writer in the figures' worker), all in the generated module build.js; and each program
(its module's loader and code) as a script of its own. SITE holds nothing else.

Usage: assemble.py MODULES SITE PROGRAM...   (MODULES: the folder of each program's
                                             module, its .js loader and its .wasm, of
                                             programs.json, the build's list of them,
                                             and of facts.json, web/programfacts.cpp's)
"""

import base64
import json
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PAGE = os.path.join(HERE, "page")
FFLATE = os.path.join(HERE, "node_modules", "fflate", "umd", "index.js")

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

ENTRY = "start.js"

PAGE_HEAD = """// The page: one section per program, each run in a fresh instance of its WebAssembly
// module with its input files in the module's own file system. No framework, no request
// to any other place: the modules and the examples come with the page. Joined from the
// ES modules of web/page/ by web/assemble.py.
'use strict';
"""

IMPORT = re.compile(r"^import\s*\{([^}]*)\}\s*from\s*'\./([\w.]+\.js)';[ \t]*\n", re.M)
EXPORT = re.compile(r"^export\s+((?:async\s+)?function\*?|const|class)\s+([A-Za-z_$][\w$]*)", re.M)


def fail(message):
    sys.exit(f"assemble.py: {message}")


def palette():
    """The 16 colours of the graphics kit's table (platform/grkit/kit.cpp), as [r, g, b]."""
    with open(os.path.join(ROOT, "platform", "grkit", "kit.cpp"), encoding="utf-8") as f:
        table = re.search(r"kPalette = \{\{(.*?)\}\};", f.read(), re.S).group(1)
    colours = [[int(c, 16) for c in rgb]
               for rgb in re.findall(r"\{0x(\w\w), 0x(\w\w), 0x(\w\w)\}", table)]
    if len(colours) != 16:
        fail(f"{len(colours)} colours in the kit's palette, not 16")
    return colours


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def without_exports(source):
    return EXPORT.sub(lambda m: f"{m.group(1)} {m.group(2)}", source)


def build_module(modules):
    """build.js: what the build knows, as a module of the page."""
    examples = {}
    for name, path in EXAMPLES.items():
        with open(os.path.join(ROOT, path), "rb") as f:
            examples[name] = f.read().decode("latin-1")
    with open(os.path.join(modules, "programs.json"), encoding="utf-8") as f:
        programs = json.load(f)
    with open(os.path.join(modules, "facts.json"), encoding="utf-8") as f:
        facts = json.load(f)
    titles = {rule["name"]: rule["title"] for rule in facts["stepRules"]}
    results = read(os.path.join(PAGE, "results.js"))
    if IMPORT.search(results):
        fail("results.js runs in a worker of its own and can import nothing (it is given STEP_TITLES)")
    if not os.path.exists(FFLATE):
        fail(f"{FFLATE} is missing (scripts/install-deps.sh installs it from web/package-lock.json)")
    zip_writer = ("const zipSync = (() => {\n  const module = { exports: {} };\n  const exports = module.exports;\n"
                  f"{read(FFLATE)}\n  return module.exports.zipSync;\n}})();\n")
    parser = ("// The step rules' titles, by name (web/programfacts.cpp).\n"
              f"const STEP_TITLES = {json.dumps(titles)};\n"
              + without_exports(results) + "\n" + zip_writer + read(os.path.join(HERE, "parse_worker.js")))
    return (
        "// What the build knows, made by web/assemble.py.\n"
        "// The programs of the build's list (suite_program), each with its build settings.\n"
        f"export const BUILT_PROGRAMS = {json.dumps(programs)};\n"
        "// The facts of the programs' code that the page shows (web/programfacts.cpp).\n"
        f"export const CODE_FACTS = {json.dumps(facts)};\n"
        "// The graphics kit's colours, from its table in platform/grkit/kit.cpp.\n"
        f"export const PALETTE = {json.dumps(palette())};\n"
        "// The example input files, byte for byte (a character a byte).\n"
        f"export const EXAMPLES = {json.dumps(examples, ensure_ascii=True)};\n"
        "// The programs' worker (web/worker.js; the programs' loaders follow it).\n"
        f"export const WORKER_SOURCE = {json.dumps(read(os.path.join(HERE, 'worker.js')))};\n"
        "// The figures' worker: results.js, fflate's zip writer (npm, web/package-lock.json)\n"
        "// and web/parse_worker.js.\n"
        f"export const PARSER_SOURCE = {json.dumps(parser)};\n")


def parse_module(name, source):
    imports = [(target, [part.strip() for part in names.split(",") if part.strip()])
               for names, target in IMPORT.findall(source)]
    body = IMPORT.sub("", source)
    if re.search(r"^\s*(import|export)\b(?!\s+((async\s+)?function|const|class)\b)", body, re.M):
        fail(f"{name}: only `import {{ ... }} from './x.js';` and `export function|const|class` are joined")
    exports = [m.group(2) for m in EXPORT.finditer(body)]
    return {"imports": imports, "body": without_exports(body), "exports": exports}


def page_script(modules):
    sources = {name: read(os.path.join(PAGE, name)) for name in sorted(os.listdir(PAGE))
               if name.endswith(".js")}
    sources["build.js"] = build_module(modules)
    parsed = {name: parse_module(name, source) for name, source in sources.items()}
    order, state = [], {}

    def visit(name, path):
        if state.get(name) == "done":
            return
        if state.get(name) == "open":
            fail("the modules import each other in a circle: " + " -> ".join(path + [name]))
        if name not in parsed:
            fail(f"{path[-1]} imports {name}, which is not in web/page/")
        state[name] = "open"
        for target, names in parsed[name]["imports"]:
            for imported in names:
                exported = imported.split(" as ")[0].strip()
                if exported not in parsed.get(target, {"exports": []})["exports"]:
                    fail(f"{name} imports {exported} from {target}, which does not export it")
            visit(target, path + [name])
        state[name] = "done"
        order.append(name)

    visit(ENTRY, [])
    unused = sorted(set(parsed) - set(order) - {"results.js"})
    if unused:
        fail("modules that the page does not import: " + ", ".join(unused))
    scope = lambda name: "$" + re.sub(r"\W", "_", name[:-3])
    parts = [PAGE_HEAD]
    for name in order:
        module = parsed[name]
        bindings = "".join(
            "  const { " + ", ".join(n.replace(" as ", ": ") for n in names) + f" }} = {scope(target)};\n"
            for target, names in module["imports"])
        returned = ", ".join(module["exports"])
        parts.append(f"\n// --- {name} " + "-" * max(4, 80 - 8 - len(name)) + "\n"
                     f"const {scope(name)} = (() => {{\n{bindings}{module['body']}\n"
                     f"  return Object.freeze({{ {returned} }});\n}})();\n")
    return "".join(parts)


def main():
    modules, site, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
    script = page_script(modules)
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(os.path.join(site, "wasm"))
    for name in ("index.html", "page.css", "favicon.svg"):
        shutil.copyfile(os.path.join(HERE, name), os.path.join(site, name))
    with open(os.path.join(site, "page.js"), "w", encoding="utf-8") as f:
        f.write(script)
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
