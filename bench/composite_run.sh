#!/bin/sh
# Composite runs of halvorn: wall time of two studies (the bundled example
# mt_spheres_tension and bench/composite_tension.dat, 100 steps of a fast
# Norton matrix with spheres) with the fixed-point and the Newton-Raphson
# homogenization iteration, evaluations of the prediction per step (counted by
# callgrind), and the peak memory of every bundled example.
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
build=${1:-build-release}
runs=${2:-5}
exe=$(cd "$build" && pwd)/halvorn
[ -x "$exe" ] || { echo "no halvorn in $build: build it first (see the top of this script)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/composite_common.sh"

cd "$work"
for source in "$here/../examples/halvorn/mt_spheres_tension.dat" "$here/composite_tension.dat"; do
    study=$(basename "$source" .dat)
    for scheme in FP NR; do
        sed "s/^FP  /$scheme  /" "$source" >"$study$scheme.dat"
        "$exe" "$study$scheme" >/dev/null
        steps=$(($(wc -l <"$study${scheme}_macro.res") - 2))
        echo "$study, $scheme: best of $runs runs $(best_ms "$study$scheme") ms for the whole study ($steps composite steps)"
        report_evaluations "$study$scheme" compute_dstrn1tr_in "$steps"
    done
done

report_peak_memory "$here/../examples/halvorn"
