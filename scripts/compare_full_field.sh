#!/bin/sh
# The full-field answer of a study beside both programs' answers, on one figure:
#
#   scripts/compare_full_field.sh HALVORN_STUDY.dat DREVIK_STUDY.dat [fullfield options]
#
# The two files hold the same study, one in each program's layout (the bundled
# twins: examples/halvorn/mt_spheres_tension.dat and
# examples/drevik/mt_spheres_tension.dat; examples/halvorn/composite_spheres_tension.dat
# and examples/drevik/composite_spheres_tension.dat). halvorn runs the first,
# drevik the second, fullfield the first (with the options given, e.g.
# --grid 32), each under its own prefix in the folder STUDY_compare/ beside the
# first file; mfh-plot --compare then draws the three composite curves
# (fullfield first: the differences printed are the programs' to the full
# field) into STUDY_compare/fullfield_compare.png. BUILD names the build
# folder (default build).
set -eu
[ $# -ge 2 ] || { echo "usage: $0 HALVORN_STUDY.dat DREVIK_STUDY.dat [fullfield options]"; exit 1; }
build=$(cd "${BUILD:-build}" && pwd)
halvorn_file=$1
drevik_file=$2
shift 2
study=$(basename "$halvorn_file" .dat)
out=$(dirname "$halvorn_file")/${study}_compare
mkdir -p "$out"
cp "$halvorn_file" "$out/halvorn.dat"
cp "$halvorn_file" "$out/fullfield.dat"
cp "$drevik_file" "$out/drevik.dat"
cd "$out"
"$build/halvorn" halvorn >halvorn.log
"$build/drevik" drevik >drevik.log
"$build/fullfield/fullfield" fullfield "$@" | tee fullfield.log | tail -3
"$build/mfh-plot" --compare fullfield halvorn drevik
