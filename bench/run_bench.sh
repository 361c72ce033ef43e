#!/bin/sh
# Wall time of whole processes, best and median of several runs:
#   halvorn on evp_tension.dat, a 3000-step elasto-viscoplastic uniaxial
#     tension (target: under 60 ms);
#   drevik on vevp_tension.dat, a 3000-step viscoelastic-viscoplastic uniaxial
#     tension with three shear and three bulk relaxation terms (target: under
#     40 ms).
# The cost of starting a process in the same harness comes first: on a loaded
# machine it shows how much of the figures is not the programs'.
#
#   bench/run_bench.sh [build-dir] [runs] [program...]   (defaults: build-release, 15, both)
#
# Build a Release tree first:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMFH_TESTS=OFF
#   cmake --build build-release -j8 --target halvorn drevik
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-release}
[ -d "$build" ] || { echo "no build folder $build: build it first (see the top of this script)"; exit 1; }
build=$(cd "$build" && pwd)
runs=${2:-15}
programs="halvorn drevik"
[ $# -gt 2 ] && shift 2 && programs=$*

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Nanoseconds of each of $runs runs of the command.
timed_runs() {
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        echo $((end - start))
        i=$((i + 1))
    done
}

# "best B ms, median M ms" of the times on standard input.
summary() {
    sort -n | awk -v runs="$runs" '
        { t[NR] = $1 / 1e6 }
        END {
            median = (runs % 2) ? t[(runs + 1) / 2] : (t[runs / 2] + t[runs / 2 + 1]) / 2
            printf "best %.1f ms, median %.1f ms", t[1], median
        }'
}

echo "process start-up alone, $runs runs: $(timed_runs /bin/true | summary)"
cd "$work"
for program in $programs; do
    case $program in
        halvorn) study=evp_tension target=60 what="3000-step EVP uniaxial tension" ;;
        drevik) study=vevp_tension target=40 what="3000-step VEVP uniaxial tension, 3 + 3 Prony terms" ;;
        *) echo "unknown program $program (halvorn or drevik)"; exit 1 ;;
    esac
    exe=$build/$program
    [ -x "$exe" ] || { echo "no $program in $build: build it first (see the top of this script)"; exit 1; }
    cp "$here/$study.dat" .

    # One untimed run checks the case and warms the file cache.
    "$exe" "$study" >/dev/null || { echo "$program failed on $study.dat"; exit 1; }
    lines=$(($(wc -l <"$study.res") - 2))
    [ "$lines" -eq 3000 ] || { echo "expected 3000 steps in $study.res, found $lines"; exit 1; }

    echo "$program, $what, $runs runs: $(timed_runs "$exe" "$study" | summary) (target: < $target ms)"
done
