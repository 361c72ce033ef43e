#!/bin/sh
# Wall time of a whole halvorn process on the 3000-step elasto-viscoplastic
# uniaxial tension of evp_tension.dat: best and median of several runs.
#
#   bench/run_bench.sh [build-dir] [runs]      (defaults: build-release, 15)
#
# Build a Release tree first:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMFH_TESTS=OFF
#   cmake --build build-release -j8 --target halvorn
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-release}
runs=${2:-15}
exe=$(cd "$build" && pwd)/halvorn
[ -x "$exe" ] || { echo "no halvorn in $build: build it first (see the top of this script)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/evp_tension.dat" "$work/"
cd "$work"

# One untimed run checks the case and warms the file cache.
"$exe" evp_tension >/dev/null || { echo "halvorn failed on evp_tension.dat"; exit 1; }
lines=$(($(wc -l <evp_tension.res) - 2))
[ "$lines" -eq 3000 ] || { echo "expected 3000 steps in evp_tension.res, found $lines"; exit 1; }

i=0
while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    "$exe" evp_tension >/dev/null
    end=$(date +%s%N)
    echo $((end - start))
    i=$((i + 1))
done | sort -n | awk -v runs="$runs" '
    { t[NR] = $1 / 1e6 }
    END {
        median = (runs % 2) ? t[(runs + 1) / 2] : (t[runs / 2] + t[runs / 2 + 1]) / 2
        printf "halvorn, 3000-step EVP uniaxial tension, %d runs: best %.1f ms, median %.1f ms (target: < 60 ms)\n",
               runs, t[1], median
    }'
