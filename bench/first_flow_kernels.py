#!/usr/bin/env python3
"""What each macroop does to the concentration at first flow.

For every study of bench/scheme_studies.py: the step where the specified
"Eshiso" falls most (first flow), then, for each macroop, a run with testtime
at that step: the inclusion strain concentration kernel A_eps(t)[0][0] at 0+
and at tau (results/Aepst.res, first evaluation of the step) and the terms of
the predicted inclusion strain (the console trace): the inclusion strain at
tn, the hereditary integral of A_eps against the whole strain history, the
eigenstrain term and their sum.

  bench/first_flow_kernels.py HALVORN
"""
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
module_spec = importlib.util.spec_from_file_location("studies", os.path.join(here, "scheme_studies.py"))
studies = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(studies)
studies.LINE["testtime"] = 71


def last(out, label):
    m = re.findall(re.escape(label) + r"\s+(\S+)", out)
    return float(m[-1]) if m else float("nan")


def main():
    exe = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    try:
        for study, (source, changes) in studies.STUDIES.items():
            base = dict(changes, tf="30")
            if study != "rateind25":
                base["nbrtimesteps"] = "60"
            studies.write_study(source, dict(base, macroop="Eshiso", testtime="-1"), os.path.join(work, "s.dat"))
            subprocess.run([exe, "s"], cwd=work, capture_output=True)
            with open(os.path.join(work, "s_macro.res")) as f:
                times = [float(line.split()[0]) for line in f if not line.startswith("#")]
            rows = studies.read_macro(os.path.join(work, "s_macro.res"))
            falls = [((a[1] - b[1]) / a[1], i + 2) for i, (a, b) in enumerate(zip(rows[1:], rows[2:]))]
            t = times[max(falls)[1]]
            for op in studies.MACROOPS:
                studies.write_study(source, dict(base, macroop=op, testtime=repr(t)), os.path.join(work, "d.dat"))
                out = subprocess.run([exe, "d"], cwd=work, capture_output=True, text=True).stdout
                with open(os.path.join(work, "results", "Aepst.res")) as f:
                    A = [line.split() for line in f if not line.startswith("#")]
                a0, at = float(A[0][1]), float(A[-1][1])
                tn = last(out, "incltn->strn:")
                print("%-12s t=%5.1f %-7s A(0+) %.4f A(tau) %.4f (x%.2f)  inclusion strain at tn %.3e, history %.3e,"
                      " eigenstrain %.3e, predicted %.3e" % (study, t, op, a0, at, at / a0, tn,
                                                              last(out, "convAepsstrnratemacro:"),
                                                              last(out, "intaeps:"), tn + last(out, "dstrn1tr:")))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
