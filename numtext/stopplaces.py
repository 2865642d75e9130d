#!/usr/bin/env python3
"""The table of stop places, as C++: numtext/stopplaces.txt joined with the markers.

A statement where a fault can stop a run carries a marker, a comment `// @stop NAME` on
one of its lines or on a line of its own just above it. The table numbers every program and every marked statement once; this
script finds each marker in the sources, takes the lines of its statement (down to the
`;` that ends it with its brackets closed, or the `{` of a block it heads), and writes the lines and the numbers for numtext's stop
(numtext/stopplaces.h). It stops the build, naming the file and the line, on a marker the
table does not know, a name marked twice, a name of the table without its marker, two
markers in one statement and a number given twice.

    stopplaces.py TABLE SOURCE_DIR OUTPUT SOURCE...
"""

import pathlib
import re
import sys

MARKER = re.compile(r"//\s*@stop\s+([A-Za-z0-9_.]+)")


def fail(where, what):
    sys.exit(f"{where}: {what}")


def read_table(path):
    """(programs, statements): name -> number, each in the order of the table."""
    programs, statements, numbers = {}, {}, {}
    for count, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        where = f"{path}:{count}"
        if words[0] == "program" and len(words) == 3:
            kind, number, name = "program", words[1], words[2]
            into = programs
        elif len(words) == 2:
            kind, number, name = "statement", words[0], words[1]
            into = statements
        else:
            fail(where, "a line is 'program NNNN NAME' or 'NNNN NAME'")
        if not re.fullmatch(r"[0-9A-F]{4}", number) or number == "0000":
            fail(where, f"{number}: a number is four hexadecimal digits, not 0000")
        if name in into:
            fail(where, f"{name} is in the table twice")
        if (kind, number) in numbers:
            fail(where, f"{kind} number {number} is given to {numbers[kind, number]} already")
        numbers[kind, number] = name
        into[name] = int(number, 16)
    return programs, statements


def code_of(line):
    """The line without its comment and with its strings and characters emptied."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(\\.|[^'\\])*'", "''", line)
    return line.split("//", 1)[0].strip()


def statements(lines):
    """(first, last) line (from 0) of each statement of a source. A statement ends at a `;`
    with its brackets closed, or at a `{` that opens a block (its head), or at a label;
    a lambda inside a call stays part of the call."""
    spans = []
    start = None
    parens = braces = 0
    for at, line in enumerate(lines):
        code = code_of(line)
        if start is None:
            if code == "" or code.startswith("#"):
                continue
            start, parens, braces = at, 0, 0
        for ch in code:
            parens += (ch in "([") - (ch in ")]")
            braces += (ch == "{") - (ch == "}")
        if parens <= 0 and (
            (code.endswith(";") and braces <= 0) or code.endswith(("{", ":")) or code == "}"
        ):
            spans.append((start, at))
            start = None
    if start is not None:
        spans.append((start, len(lines) - 1))
    return spans


def markers(source_dir, sources):
    """(name, source relative to SOURCE_DIR, first line, last line, where) of each marker."""
    found = []
    for source in sources:
        path = pathlib.Path(source)
        relative = path.resolve().relative_to(source_dir.resolve()).as_posix()
        lines = path.read_text(encoding="utf-8").splitlines()
        spans = statements(lines)
        for at, line in enumerate(lines):
            for name in MARKER.findall(line):
                # A marker on a line of its own marks the statement of the line below it.
                below = at
                while code_of(lines[below]) == "" and below + 1 < len(lines):
                    below += 1
                span = next(((f, l) for f, l in spans if f <= below <= l), None)
                if span is None:
                    fail(f"{relative}:{at + 1}", f"the marker {name} marks no statement")
                found.append((name, relative, span[0] + 1, span[1] + 1, f"{relative}:{at + 1}"))
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    table, source_dir, output = map(pathlib.Path, sys.argv[1:4])
    programs, statements = read_table(table)
    places = markers(source_dir, sys.argv[4:])
    seen = {}
    for name, relative, first, last, where in places:
        if name not in statements:
            fail(where, f"the marker {name} is not in {table}")
        if name in seen:
            fail(where, f"the marker {name} is at {seen[name]} already")
        seen[name] = where
    for name, relative, first, last, where in places:
        for other, other_file, other_first, other_last, other_where in places:
            if other != name and other_file == relative and first <= other_last and other_first <= last:
                fail(where, f"the markers {name} and {other} ({other_where}) are in one statement")
    for name in statements:
        if name not in seen:
            fail(table, f"{name} has no marker in the sources")

    rows = [f'    {{"{name}", 0x{number:04X}}},' for name, number in programs.items()]
    places_rows = [
        f'    {{"{name}", "{relative}", {first}, {last}, 0x{statements[name]:04X}}},'
        for name, relative, first, last, _ in sorted(places, key=lambda p: statements[p[0]])
    ]
    text = "\n".join(
        [
            "// Made by numtext/stopplaces.py from numtext/stopplaces.txt and the markers.",
            '#include "numtext/stopplaces.h"',
            "",
            "namespace numtext {",
            "",
            "const ProgramNumber kProgramNumbers[] = {",
            *rows,
            "};",
            "const std::size_t kProgramNumberCount = sizeof kProgramNumbers / sizeof kProgramNumbers[0];",
            "",
            "const StatementPlace kStatementPlaces[] = {",
            *places_rows,
            "};",
            "const std::size_t kStatementPlaceCount =",
            "    sizeof kStatementPlaces / sizeof kStatementPlaces[0];",
            "",
            "}  // namespace numtext",
            "",
        ]
    )
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
