# Pieces of the composite benchmarks of both programs (sourced by
# composite_run.sh and drevik_composite_run.sh): they read $exe and $runs.

best_ms() {  # best wall time of $runs runs of "$exe $1", in ms
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$exe" "$1" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
        i=$((i + 1))
    done | sort -n | head -1 | awk '{ printf "%.1f", $1 / 1000 }'
}

# Calls of the function $2 in one run of "$exe $1", $3 composite steps
# (valgrind's callgrind, when installed).
report_evaluations() {
    command -v valgrind >/dev/null 2>&1 || return 0
    valgrind --tool=callgrind --compress-strings=no --callgrind-out-file=cg.out "$exe" "$1" >/dev/null 2>&1
    # calls are recorded at each caller: sum them over every call site
    total=$(awk -v f="$2" '$0 ~ "^cfn=.*" f "\\(" { getline; split($1, a, "="); n += a[2] } END { print n + 0 }' cg.out)
    echo "  evaluations of the prediction: $total, $(awk -v t="$total" -v s="$3" 'BEGIN { printf "%.1f", t / s }') per step"
}

report_peak_memory() {  # of every example in the folder $1
    for dat in "$1"/*.dat; do
        name=$(basename "$dat" .dat)
        cp "$dat" .
        kb=$(/usr/bin/time -f %M "$exe" "$name" 2>&1 >/dev/null | tail -1)
        echo "peak memory of $name: $((kb / 1024)) MB ($kb kB)"
    done
}
