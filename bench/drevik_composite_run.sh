#!/bin/sh
# Composite runs of drevik: wall time of the study of the bundled example
# composite_spheres_tension (an elasto-viscoplastic matrix, E = 3000 MPa,
# sy = 30 MPa, R = 500 p, Norton A = 1e2 /s, m = 3, with 25 % elastic glass
# spheres; uniaxial tension at 1e-3 /s to 3 % in 100 steps of 0.3 s) with the
# fixed-point and the Newton-Raphson homogenization iteration, evaluations of
# compute_dstrn1tr_r per step (counted by callgrind), and the peak memory of
# every bundled drevik example.
#
#   bench/drevik_composite_run.sh [build-dir] [runs]     (defaults: build-release, 5)
#
# Build a Release tree first:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMFH_TESTS=OFF
#   cmake --build build-release -j8 --target drevik
# The cost of one evaluation: cmake --build build-release --target drevik_composite_bench
# and run build-release/drevik_composite_bench.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/composite_common.sh"
composite_setup drevik "$@"

report_schemes "$here/../examples/drevik/composite_spheres_tension.dat" compute_dstrn1tr_r "; target for FP: < 150 ms"

report_peak_memory "$here/../examples/drevik"
