#!/usr/bin/env python3
"""Distances in % of mean-field runs to full-field references.

    bench/measure_tables.py REFERENCE NAME=FILE_macro.res ...

REFERENCE holds "study strain stress" lines; each NAME is "study:label" and
its FILE a _macro.res; prints the stress at 1, 2 and 3 % and the distance to
the reference of the study where there is one.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stress_at import at, rows_of  # noqa: E402

STRAINS = (0.01, 0.02, 0.03)


def main():
    ref = {}
    for line in open(sys.argv[1]):
        c = line.split()
        if len(c) == 3 and not line.startswith("#"):
            ref[(c[0], float(c[1]))] = float(c[2])
    for arg in sys.argv[2:]:
        name, path = arg.split("=", 1)
        study, label = name.split(":", 1)
        rows = rows_of(path)
        falls = [(a[1] - b[1]) / a[1] for a, b in zip(rows, rows[1:]) if a[1] > 0]
        cells = []
        for e in STRAINS:
            s = at(rows, e)
            r = ref.get((study, e))
            cells.append("%8.2f (%s)" % (s, "%+6.1f %%" % (100 * (s / r - 1)) if r and s == s else "   -    "))
        print("%-28s %-22s %s  fall %.2f %%" % (study, label, "  ".join(cells), 100 * max([0.0] + falls)))


if __name__ == "__main__":
    main()
