#!/bin/sh
# Composite runs of halvorn: wall time of two studies (the bundled example
# mt_spheres_tension and bench/composite_tension.dat, 100 steps of a fast
# Norton matrix with spheres) with the fixed-point and the Newton-Raphson
# homogenization iteration, each with the specified scheme and with
# --affine-variant recommended, evaluations of the prediction per step (counted
# by callgrind), and the peak memory of every bundled example.
#
#   bench/composite_run.sh [build-dir] [runs]     (defaults: build-release, 5)
#
# Build a Release tree first:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMFH_TESTS=OFF
#   cmake --build build-release -j8 --target halvorn
# The cost of one evaluation: cmake --build build-release --target composite_bench
# and run build-release/composite_bench.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/composite_common.sh"
composite_setup halvorn "$@"

for source in "$here/../examples/halvorn/mt_spheres_tension.dat" "$here/composite_tension.dat"; do
    options=
    report_schemes "$source" compute_dstrn1tr_in
    # The recommended variant of the affine scheme: target within 1.5 times the specified one.
    options="--affine-variant recommended"
    report_schemes "$source" compute_dstrn1tr_in
done
options=

report_peak_memory "$here/../examples/halvorn"
