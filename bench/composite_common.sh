# Pieces of the composite benchmarks of both programs, sourced by
# composite_run.sh and drevik_composite_run.sh.

# Program [build-dir] [runs] (defaults: build-release, 5): sets $exe and $runs
# and moves into a work folder removed at exit.
composite_setup() {
    build=${2:-build-release}
    runs=${3:-5}
    exe=$(cd "$build" && pwd)/$1
    [ -x "$exe" ] || { echo "no $1 in $build: build it first (see the top of this script)"; exit 1; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cd "$work"
}

best_ms() {  # best wall time of $runs runs of "$exe $options $1", in ms
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        # shellcheck disable=SC2086 # $options holds whole words
        "$exe" ${options:-} "$1" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
        i=$((i + 1))
    done | sort -n | head -1 | awk '{ printf "%.1f", $1 / 1000 }'
}

# Calls of the function $2 in one run of "$exe $1", $3 composite steps
# (valgrind's callgrind, when installed).
report_evaluations() {
    command -v valgrind >/dev/null 2>&1 || return 0
    # shellcheck disable=SC2086 # $options holds whole words
    valgrind --tool=callgrind --compress-strings=no --callgrind-out-file=cg.out "$exe" ${options:-} "$1" >/dev/null 2>&1
    # calls are recorded at each caller: sum them over every call site
    total=$(awk -v f="$2" '$0 ~ "^cfn=.*" f "\\(" { getline; split($1, a, "="); n += a[2] } END { print n + 0 }' cg.out)
    echo "  evaluations of the prediction: $total, $(awk -v t="$total" -v s="$3" 'BEGIN { printf "%.1f", t / s }') per step"
}

# The study $1 (a .dat file) with the fixed-point and the Newton-Raphson
# iteration: its wall time and the evaluations of the function $2 per step;
# $3, if given, closes the parenthesis after the step count.
report_schemes() {
    study=$(basename "$1" .dat)
    for scheme in FP NR; do
        sed "s/^FP  /$scheme  /" "$1" >"$study$scheme.dat"
        # shellcheck disable=SC2086
        "$exe" ${options:-} "$study$scheme" >/dev/null
        steps=$(($(wc -l <"$study${scheme}_macro.res") - 2))
        echo "$study, $scheme${options:+ $options}: best of $runs runs $(best_ms "$study$scheme") ms for the whole study ($steps composite steps${3:-})"
        report_evaluations "$study$scheme" "$2" "$steps"
    done
}

report_peak_memory() {  # of every example in the folder $1
    for dat in "$1"/*.dat; do
        name=$(basename "$dat" .dat)
        cp "$dat" .
        kb=$(/usr/bin/time -f %M "$exe" "$name" 2>&1 >/dev/null | tail -1)
        echo "peak memory of $name: $((kb / 1024)) MB ($kb kB)"
    done
}
