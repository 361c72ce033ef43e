#!/usr/bin/env python3
"""Full-field axial stress at 1, 2 and 3 % strain by grid and seed, and the
estimate the grids converge to: the seed means of the two finest grids
extrapolated linearly in 1/N to 1/N = 0.

    bench/grid_convergence.py RUNS_DIR STUDY ...

RUNS_DIR holds one directory per run, STUDY_gN_sS/c_macro.res.
"""
import collections
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stress_at import at, rows_of  # noqa: E402

STRAINS = (0.01, 0.02, 0.03)


def main():
    runs = sys.argv[1]
    for study in sys.argv[2:]:
        by_grid = collections.defaultdict(list)
        for d in sorted(glob.glob(os.path.join(runs, study + "_g*_s*"))):
            m = re.search(r"_g(\d+)_s(\d+)$", d)
            res = os.path.join(d, "c_macro.res")
            if not m or not os.path.exists(os.path.join(d, "rc")) or open(os.path.join(d, "rc")).read().strip() != "0":
                continue
            s = [at(rows_of(res), e) for e in STRAINS]
            by_grid[int(m.group(1))].append(s)
            print("%-12s grid %3s seed %s  %s" % (study, m.group(1), m.group(2), "  ".join("%8.3f" % x for x in s)))
        means = {}
        for g in sorted(by_grid):
            v = by_grid[g]
            means[g] = [sum(x[i] for x in v) / len(v) for i in range(3)]
            spread = [max(x[i] for x in v) - min(x[i] for x in v) for i in range(3)]
            print("%-12s grid %3d mean of %d  %s   (seed spread %s)" % (
                study, g, len(v), "  ".join("%8.3f" % x for x in means[g]), " ".join("%.2f" % x for x in spread)))
        grids = sorted(means)
        if len(grids) >= 2:
            a, b = grids[-2], grids[-1]
            est = [means[b][i] + (means[b][i] - means[a][i]) * (1 / b) / (1 / a - 1 / b) for i in range(3)]
            print("%-12s 1/N -> 0 from %d,%d  %s" % (study, a, b, "  ".join("%8.3f" % x for x in est)))
            print("%s 0.01 %.3f\n%s 0.02 %.3f\n%s 0.03 %.3f" % (study, est[0], study, est[1], study, est[2]),
                  file=sys.stderr)
        if len(grids) >= 3:
            x = [1 / g for g in grids]
            xm = sum(x) / len(x)
            fit = []
            for i in range(3):
                y = [means[g][i] for g in grids]
                ym = sum(y) / len(y)
                slope = sum((a - xm) * (b - ym) for a, b in zip(x, y)) / sum((a - xm) ** 2 for a in x)
                fit.append(ym - slope * xm)
            print("%-12s 1/N -> 0, least squares over %s  %s" % (
                study, ",".join(str(g) for g in grids), "  ".join("%8.3f" % v for v in fit)))


if __name__ == "__main__":
    main()
