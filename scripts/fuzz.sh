#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (folder build-fuzz) and runs each for
# a set number of executions, seeded with the bundled examples. A crash, hang,
# sanitizer report, leak or failed check ends the script with status 1; the
# input that caused it is kept under build-fuzz/artifacts/.
#   scripts/fuzz.sh [executions per target, default 1000000]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DMFH_FUZZ=ON -DMFH_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets="halvorn_input halvorn_entry drevik_input drevik_entry orientation_file cell_file"
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' $targets) >/dev/null

# Seeds: each program's examples. The entry targets take the argument count
# in their first byte and one argument per line before the file: the prefix
# alone, nothing, and the prefix followed by options.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$build/artifacts"
for program in halvorn drevik; do
  variant=--affine-variant
  [ "$program" = drevik ] && variant=--secant-variant
  mkdir -p "$seeds/${program}_input" "$seeds/${program}_entry"
  for f in examples/"$program"/*.dat; do
    name=$(basename "$f" .dat)
    cp "$f" "$seeds/${program}_input/$name"
    { printf '\001%s\n' "$name"; cat "$f"; } >"$seeds/${program}_entry/$name"
    { printf '\000'; cat "$f"; } >"$seeds/${program}_entry/$name.noarg"
    { printf '\003%s\n--fields\n%s=recommended\n' "$name" "$variant"; cat "$f"; } >"$seeds/${program}_entry/$name.options"
  done
done

# Orientation files: the bundled ones, a list, and a list with weights to renormalize.
mkdir -p "$seeds/orientation_file"
cp examples/orientation/*.txt "$seeds/orientation_file/"
printf '# two families\n3 1 0 0\n1 0 1 1\n' >"$seeds/orientation_file/list"
printf 'tensor 0.5 0.5 0 0 0 0 hybrid\n' >"$seeds/orientation_file/planar"

# fullfield's cell files: a raw phase map and VTK ImageData, appended and ascii.
mkdir -p "$seeds/cell_file"
cp fuzz/cell_seeds/* "$seeds/cell_file/"

# The harnesses' work folders stay inside the build folder.
export MFH_FUZZ_WORK="$PWD/$build/work"

for target in $targets; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  echo "== fuzz_$target: $runs executions"
  "$build/fuzz/fuzz_$target" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -dict="$PWD/fuzz/input.dict" -print_final_stats=1 \
    -artifact_prefix="$PWD/$build/artifacts/$target-" "$PWD/$corpus" "$PWD/$seeds/$target" 2>"$build/$target.log" ||
    { tail -40 "$build/$target.log"; echo "fuzz_$target failed: see $build/$target.log"; exit 1; }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log"
done
