#!/usr/bin/env python3
"""A second model of the simulation programs, for making and checking test fixtures.

The 40-bit reals come from tests/support/real6_model.py, a model of their rules in exact
rational arithmetic, and the steps from tests/support/sim_model.py (sqrt and sin the real
nearest the exact value). The model shares no code with the programs.

    exact_model.py vibheun2|vibheun05|vibeuler1 DAN_FILE > RESULT_FILE

writes the result file that the program would write for DAN_FILE (whose nine numbers are
separated by blanks or line ends). After a fault it writes the lines before it, names the
fault on standard error and exits with its code.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, os.pardir, "tests", "support"))
from real6_model import ZERO, Fault, absolute, field, greater, read_real  # noqa: E402
from sim_model import Model, read_input  # noqa: E402

# Each program's damping factor and step rule.
BUILDS = {"vibheun2": ("2", "heun"), "vibheun05": ("0.5", "heun"), "vibeuler1": ("1", "euler")}


def simulate(program, tokens, out):
    """Writes the result lines to out (a list) until the end or a fault."""
    factor, rule = BUILDS[program]
    reals, n = read_input(tokens)
    model = Model(reals, n, read_real(factor))
    out.append("  t       y1      y2      V1      V2")
    rows = [(ZERO,) + tuple(reals[4:8])]
    i = 1
    while True:
        t, y1, y2, V1, V2 = rows[i - 1]
        rows.append(model.step(rule, t, y1, y2, V1, V2))
        out.append(field(t, 3, 3) + "".join(field(v, 8, 3) for v in (y1, y2, V1, V2)))
        i += 1
        if i > n + 1:
            break
    maxima = [absolute(rows[0][j]) for j in range(1, 5)]
    for r in range(2, n + 1):
        for j in range(4):
            if greater(absolute(rows[r - 1][j + 1]), maxima[j]):
                maxima[j] = absolute(rows[r - 1][j + 1])
    out += ["", "   maxy1   maxy2   maxV1   maxV2  ", "".join(field(v, 8, 3) for v in maxima)]


def main():
    program, dan = sys.argv[1], sys.argv[2]
    with open(dan) as f:
        tokens = f.read().split()
    lines = []
    code = 0
    try:
        simulate(program, tokens, lines)
    except Fault as fault:
        code = fault.code
        print(f"fault {code}", file=sys.stderr)
    sys.stdout.buffer.write("".join(line + "\r\n" for line in lines).encode())
    sys.exit(code)


if __name__ == "__main__":
    main()
