#!/usr/bin/env python3
"""Random fibres against the full field: 15 % fibres of aspect ratio 10 in the
polymer of bench/measure_studies.py, pulled along 1 at 1e-3 /s to 3 %, their
axes 3-D random (a = I/3) or planar random (diag(1/2, 1/2, 0)). Each
variant of halvorn and drevik (drevik with stat_moment 1 and 2) runs with
--orientation, fullfield with --converge --particles auto on grids up to
FINEST (three grids by three seeds, its estimate with its uncertainty);
prints the axial stress at 1, 2 and 3 % and each run's distance to the
estimate.

    bench/orientation_distances.py BUILD_DIR WORKDIR [FINEST]

FINEST defaults to 128 (274 fibres, 6.4 voxels across; the whole study takes
about 10 minutes on 14 threads).
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_studies as ms  # noqa: E402

STRAINS = (0.01, 0.02, 0.03)
DISTRIBUTIONS = {"random3d": "tensor 0.3333333333333333 0.3333333333333333 0.3333333333333334 0 0 0\n",
                 "planar": "tensor 0.5 0.5 0 0 0 0\n"}
HALVORN_VARIANTS = ("specified", "incremental", "incremental-eigenstress", "exact-hill", "incremental-exact-hill")
DREVIK_VARIANTS = ("standard", "hereditary")
STUDY = dict(ms.fibres(10), v="0.15", **ms.ALONG, **ms.TENSION)


def run(folder, command):
    with open(os.path.join(folder, "run.log"), "w") as log:
        subprocess.run(command, cwd=folder, stdout=log, stderr=subprocess.STDOUT, check=True)


def stress_at(rows, e):
    for (e0, s0), (e1, s1) in zip(rows, rows[1:]):
        if e0 <= e <= e1 and e1 > e0:
            return s0 + (s1 - s0) * (e - e0) / (e1 - e0)
    return float("nan")


def rows_of(path, strain_column, stress_column):
    return [(float(c[strain_column]), float(c[stress_column])) for c in (line.split() for line in open(path))
            if c and not c[0].startswith("#")]


def main():
    build, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    finest = sys.argv[3] if len(sys.argv) > 3 else "128"
    jobs = []  # (distribution, label, folder, command)
    for name, tensor in DISTRIBUTIONS.items():
        def folder(label, text, prefix):
            path = os.path.join(work, name, label)
            os.makedirs(path, exist_ok=True)
            with open(os.path.join(path, prefix + ".dat"), "w") as f:
                f.write(text)
            with open(os.path.join(path, "axes.txt"), "w") as f:
                f.write(tensor)
            return path
        for v in HALVORN_VARIANTS:
            jobs.append((name, "halvorn " + v, folder("h_" + v, ms.halvorn_study(STUDY), "study"),
                         [os.path.join(build, "halvorn"), "study", "--orientation", "axes.txt", "--affine-variant", v]))
        for sm in (1, 2):
            for v in DREVIK_VARIANTS:
                jobs.append((name, "drevik %s, stat_moment %d" % (v, sm),
                             folder("d_%s_sm%d" % (v, sm), ms.drevik_study(STUDY, sm), "study"),
                             [os.path.join(build, "drevik"), "study", "--orientation", "axes.txt",
                              "--secant-variant", v]))
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(lambda j: run(j[2], j[3]), jobs))
    references = {}
    for name in DISTRIBUTIONS:
        path = os.path.join(work, name, "fullfield")
        os.makedirs(path, exist_ok=True)
        with open(os.path.join(path, "study.dat"), "w") as f:
            f.write(ms.halvorn_study(STUDY))
        with open(os.path.join(path, "axes.txt"), "w") as f:
            f.write(DISTRIBUTIONS[name])
        run(path, [os.path.join(build, "fullfield", "fullfield"), "study", "--orientation", "axes.txt", "--converge",
                   "--grid", finest, "--particles", "auto"])
        # The estimate: axial strain (column 2), stress (17) and its uncertainty (18).
        rows = [line.split() for line in open(os.path.join(path, "study_estimate.res")) if not line.startswith("#")]
        references[name] = [(stress_at([(float(r[1]), float(r[16])) for r in rows], e),
                             stress_at([(float(r[1]), float(r[17])) for r in rows], e)) for e in STRAINS]
    for name in DISTRIBUTIONS:
        print("%s: fullfield %s" % (name, "   ".join("%.2f +- %.2f" % r for r in references[name])))
        for distribution, label, path, _ in jobs:
            if distribution != name:
                continue
            rows = rows_of(os.path.join(path, "study_macro.res"), 1, 4)
            print("  %-36s" % label + "".join("%8.2f (%+5.1f %%)" % (stress_at(rows, e), 100 * (
                stress_at(rows, e) / references[name][k][0] - 1)) for k, e in enumerate(STRAINS)))


if __name__ == "__main__":
    main()
