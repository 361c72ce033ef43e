#!/usr/bin/env python3
"""drevik against the full field: the driving stress at 1 % and 2 % strain of
the bundled drevik composite examples that reach them, and of the 20 %
aligned-fibre study of aspect ratio 5 in tension along the fibres. It runs
drevik as specified and with --secant-variant recommended (and the fibre
study with stat_moment 1 and 2), then `fullfield PREFIX` on the same input.

    bench/fullfield_compare.py BUILD_DIR [workdir]

BUILD_DIR holds drevik and fullfield. Prints one line per case and run, with
the difference from the full field in %.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples", "drevik")
STRAINS = (0.01, 0.02)


def driving_columns(dat):
    """(strain, stress) columns of _macro.res, from 1: shear 12 or normal 11."""
    return (8, 11) if "shear_12" in dat else (2, 5)


def stress_at(res, cols, strain):
    """The driving stress where the driving strain first reaches `strain`
    (linear interpolation), or None."""
    rows = [[float(x) for x in line.split()] for line in open(res) if not line.startswith("#")]
    e, s = cols[0] - 1, cols[1] - 1
    for a, b in zip(rows, rows[1:]):
        if (a[e] - strain) * (b[e] - strain) <= 0 and a[e] != b[e]:
            return a[s] + (strain - a[e]) / (b[e] - a[e]) * (b[s] - a[s])
    return None


def run(exe, args, prefix, cwd):
    subprocess.run([exe] + args + [prefix], cwd=cwd, stdout=subprocess.DEVNULL, check=True)
    return os.path.join(cwd, prefix + "_macro.res")


def fibre_study(stat_moment):
    """20 % fibres of aspect ratio 5 along axis 1, tension along them to 2 %."""
    s = open(os.path.join(EXAMPLES, "composite_spheres_second_order.dat")).read()
    s = s.replace("0.25        v:", "0.2         v:").replace("1           ar:", "5           ar:")
    s = s.replace("2           stat_moment", "%d           stat_moment" % stat_moment)
    s = s.replace("30          tf (s)", "20          tf (s)").replace("100         nbrtimesteps", "40          nbrtimesteps")
    return s


def main():
    build = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
    drevik, fullfield = os.path.join(build, "drevik"), os.path.join(build, "fullfield")
    if not (os.access(fullfield, os.X_OK) and os.path.isfile(fullfield)):
        sys.exit("no fullfield program in %s: nothing to compare against" % build)
    cases = {}
    for name in sorted(os.listdir(EXAMPLES)):
        if name.startswith("composite_") and name.endswith(".dat"):
            cases[name[:-4]] = open(os.path.join(EXAMPLES, name)).read()
    cases["fibres_ar5_stat1"], cases["fibres_ar5_stat2"] = fibre_study(1), fibre_study(2)
    for case, text in cases.items():
        cols = driving_columns(text)
        results = {}
        for label, args in (("fullfield", None), ("standard", []), ("recommended", ["--secant-variant", "recommended"])):
            d = os.path.join(work, case, label)
            os.makedirs(d, exist_ok=True)
            with open(os.path.join(d, "c.dat"), "w") as f:
                f.write(text)
            res = run(fullfield, [], "c", d) if args is None else run(drevik, args, "c", d)
            results[label] = [stress_at(res, cols, e) for e in STRAINS]
        ref = results["fullfield"]
        if all(r is None for r in ref):
            print("%-36s reaches neither %s" % (case, " nor ".join("%g %%" % (100 * e) for e in STRAINS)))
            continue
        for label, values in results.items():
            cells = ["%20s" % "-" if v is None or r is None else "%8.2f (%+6.1f %%)" % (v, 100 * (v / r - 1))
                     for v, r in zip(values, ref)]
            print("%-36s %-12s %s" % (case, label, "   ".join(cells)))
    if len(sys.argv) <= 2:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
