#!/usr/bin/env python3
"""Study files of the full-field measurements (halvorn and drevik layouts).

    bench/measure_studies.py WORKDIR

writes into WORKDIR, all uniaxial tension at 1e-3 /s to 3 % (dt 0.5 s):
  glass30.dat      halvorn: examples/halvorn/mt_spheres_tension.dat
  fibres_ar5.dat   halvorn: the same, 20 % fibres of aspect ratio 5 along axis 1
  rateind25.dat    halvorn: bench/composite_tension.dat (its own 100 steps)
  oriented.dat     halvorn: examples/halvorn/mt_fibres_oriented.dat
  d_glass30.dat, d_fibres_ar5.dat: the first two in drevik's layout (same
  materials: E0 = young, hardmodulus1 = hardmodulus, Norton alike, no
  relaxation terms), stat_moment 1.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scheme_studies as ss  # noqa: E402

DREVIK = os.path.join(ss.root, "examples", "drevik", "composite_spheres_tension.dat")


def drevik_study(v, ar, stat_moment=1):
    s = open(DREVIK).read().split("\n")
    # (line, value) of composite_spheres_tension.dat
    edits = {7: "3000", 8: "0.35", 9: "30", 11: "300", 15: "1e-2", 16: "2",
             23: "70000", 24: "0.22", 25: "1e12", 26: v, 27: ar,
             60: "30", 65: str(stat_moment), 68: "60"}
    for n, val in edits.items():
        rest = s[n - 1].split(None, 1)
        s[n - 1] = val + ("   " + rest[1] if len(rest) > 1 else "")
    return "\n".join(s)


def main():
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    for study in ("glass30", "fibres_ar5", "rateind25", "oriented"):
        source, changes = ss.STUDIES[study]
        ch = dict(changes, tf="30")
        if study != "rateind25":
            ch["nbrtimesteps"] = "60"
        if study == "fibres_ar5":
            ch.update(phi="0", theta="0", psi="0")
        ss.write_study(source, ch, os.path.join(work, study + ".dat"))
    for name, v, ar in (("d_glass30", "0.3", "1"), ("d_fibres_ar5", "0.2", "5")):
        for sm in (1, 2):
            suffix = "" if sm == 1 else "_sm2"
            with open(os.path.join(work, name + suffix + ".dat"), "w") as f:
                f.write(drevik_study(v, ar, sm))


if __name__ == "__main__":
    main()
