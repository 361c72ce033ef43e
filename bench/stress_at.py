#!/usr/bin/env python3
"""The axial stress (column 5) where the axial strain (column 2) of each
PREFIX_macro.res reaches 1, 2 and 3 %, interpolated linearly, and the largest
step-to-step fall of the stress in % (0 when it never falls).

    bench/stress_at.py FILE_macro.res ...
"""
import sys


def rows_of(path):
    return [(float(c[1]), float(c[4])) for c in (line.split() for line in open(path))
            if c and not c[0].startswith("#")]


def at(rows, e):
    for (e0, s0), (e1, s1) in zip(rows, rows[1:]):
        if e0 <= e <= e1 and e1 > e0:
            return s0 + (s1 - s0) * (e - e0) / (e1 - e0)
    return float("nan")


def main():
    for path in sys.argv[1:]:
        rows = rows_of(path)
        falls = [(a[1] - b[1]) / a[1] for a, b in zip(rows, rows[1:]) if a[1] > 0]
        print("%-60s %9.3f %9.3f %9.3f  fall %.3f %%" % (path, *[at(rows, e) for e in (0.01, 0.02, 0.03)],
                                                         100 * max([0.0] + falls)))


if __name__ == "__main__":
    main()
