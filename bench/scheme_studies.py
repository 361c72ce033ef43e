#!/usr/bin/env python3
"""The studies behind the README's table on choosing a scheme.

Five uniaxial tensions at 1e-3 /s to 3 % (stress control of the lateral
stresses), each run with every macroop, with and without an affine variant:

  glass30      30 % glass spheres in the bundled Norton matrix (mt_spheres_tension)
  rateind25    25 % glass spheres in a nearly rate-independent matrix
               (visccoef 1e2, viscexp1 3: bench/composite_tension.dat)
  fibres_ar10  20 % fibres of aspect ratio 10 along the load, Norton matrix
  fibres_ar5   the same with aspect ratio 5
  oriented     15 % fibres of aspect ratio 10 tilted 30 degrees (mt_fibres_oriented)

For each run: the largest fall of the axial stress from one step to the next
(relative to the stress before it, the "fall at first flow"), the number of
steps at which it falls, the axial stress at 1, 2 and 3 % strain, the WARNING
lines and the wall time.

  bench/scheme_studies.py HALVORN [--variant NAME ...] [--study NAME ...]
                          [--steps N] [--reference FILE]

--reference reads "study strain stress" lines (a full-field or other
reference) and adds the distance to it in percent.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)

# Line numbers (1-based) of the values in a file with no relaxation terms.
LINE = {"visccoef0": 15, "viscexp10": 16, "v": 29, "ar": 30, "phi": 45, "theta": 46, "psi": 47, "tf": 62,
        "macroop": 67, "nbrtimesteps": 72}

STUDIES = {
    "glass30": ("examples/halvorn/mt_spheres_tension.dat", {}),
    "rateind25": ("bench/composite_tension.dat", {}),
    "fibres_ar10": ("examples/halvorn/mt_spheres_tension.dat",
                    {"v": "0.2", "ar": "10", "phi": "90", "theta": "0", "psi": "90"}),
    "fibres_ar5": ("examples/halvorn/mt_spheres_tension.dat",
                   {"v": "0.2", "ar": "5", "phi": "90", "theta": "0", "psi": "90"}),
    "oriented": ("examples/halvorn/mt_fibres_oriented.dat", {}),
}
MACROOPS = ("Eshiso", "Piso", "alliso")


def write_study(source, changes, path):
    with open(os.path.join(root, source)) as f:
        lines = f.read().split("\n")
    for key, value in changes.items():
        n = LINE[key] - 1
        rest = lines[n].split(None, 1)
        lines[n] = value + ("   " + rest[1] if len(rest) > 1 else "")
    with open(path, "w") as f:
        f.write("\n".join(lines))


def read_macro(path):
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            c = line.split()
            rows.append((float(c[1]), float(c[4])))
    return rows


def at_strain(rows, e):
    for (e0, s0), (e1, s1) in zip(rows, rows[1:]):
        if e0 <= e <= e1 and e1 > e0:
            return s0 + (s1 - s0) * (e - e0) / (e1 - e0)
    return float("nan")


def run(exe, work, name, variant):
    args = [exe] + (["--affine-variant", variant] if variant else []) + [name]
    start = time.perf_counter()
    done = subprocess.run(args, cwd=work, capture_output=True, text=True)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        return None
    warnings = done.stdout.count("WARNING")
    rows = read_macro(os.path.join(work, name + "_macro.res"))
    falls = [(a[1] - b[1]) / a[1] for a, b in zip(rows[1:], rows[2:]) if a[1] > 0]
    worst = max([0.0] + falls)
    nfall = sum(1 for x in falls if x > 0)
    return worst, nfall, [at_strain(rows, e) for e in (0.01, 0.02, 0.03)], warnings, wall


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("halvorn")
    p.add_argument("--variant", action="append", default=None, help="affine variant (repeatable; '' = default)")
    p.add_argument("--study", action="append", default=None)
    p.add_argument("--steps", type=int, default=0, help="nbrtimesteps (default: each file's own)")
    p.add_argument("--reference", default=None)
    a = p.parse_args()
    exe = os.path.abspath(a.halvorn)
    variants = a.variant if a.variant is not None else ["", "recommended"]
    ref = {}
    if a.reference:
        with open(a.reference) as f:
            for line in f:
                c = line.split()
                if len(c) == 3 and not line.startswith("#"):
                    ref[(c[0], float(c[1]))] = float(c[2])
    work = tempfile.mkdtemp()
    try:
        print("%-12s %-7s %-12s %7s %5s %8s %8s %8s %5s %7s" %
              ("study", "macroop", "variant", "fall%", "nfall", "s@1%", "s@2%", "s@3%", "warn", "time_s"))
        for study in a.study or STUDIES:
            source, changes = STUDIES[study]
            for op in MACROOPS:
                for variant in variants:
                    ch = dict(changes, macroop=op, tf="30")
                    if study == "glass30" or study.startswith("fibres") or study == "oriented":
                        ch["nbrtimesteps"] = str(a.steps or 60)
                    elif a.steps:
                        ch["nbrtimesteps"] = str(a.steps)
                    name = "%s_%s" % (study, op)
                    write_study(source, ch, os.path.join(work, name + ".dat"))
                    r = run(exe, work, name, variant)
                    if r is None:
                        print("%-12s %-7s %-12s failed" % (study, op, variant or "-"))
                        continue
                    worst, nfall, s, warnings, wall = r
                    line = "%-12s %-7s %-12s %7.2f %5d %8.2f %8.2f %8.2f %5d %7.3f" % (
                        study, op, variant or "-", 100 * worst, nfall, s[0], s[1], s[2], warnings, wall)
                    if ref:
                        d = ["%+6.1f" % (100 * (x / ref[(study, e)] - 1)) if (study, e) in ref else "   -  "
                             for x, e in zip(s, (0.01, 0.02, 0.03))]
                        line += "  vs ref % " + " ".join(d)
                    print(line, flush=True)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
