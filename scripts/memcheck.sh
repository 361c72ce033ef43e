#!/usr/bin/env bash
# Runs every bundled example under valgrind memcheck (halvorn's in examples/halvorn/,
# drevik's in examples/drevik/) and fails (status 1) on any invalid access,
# any use of an undefined value, or any block of memory still allocated at
# exit, reachable or not.
#   scripts/memcheck.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -x "$build/halvorn" ] || [ ! -x "$build/drevik" ]; then
  cmake -S . -B "$build" >/dev/null && cmake --build "$build" -j"$(nproc)" --target halvorn drevik >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
check() {  # program, example file
  exe=$(cd "$build" && pwd)/$1
  name=$(basename "$2" .dat)
  cp "$2" "$work/"
  rc=0
  (cd "$work" && valgrind --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --track-origins=yes --error-exitcode=99 --log-file="$name.memcheck" "$exe" "$name" >"$name.out") || rc=$?
  heap=$(grep -o "in use at exit: .*" "$work/$name.memcheck" || echo "in use at exit: ?")
  errors=$(grep -o "ERROR SUMMARY: [0-9]* errors" "$work/$name.memcheck" || echo "ERROR SUMMARY: ?")
  echo "$1 $name: exit $rc, $errors, $heap"
  if [ "$rc" -ne 0 ]; then
    failed=1
    cat "$work/$name.memcheck"
  fi
}
for f in examples/halvorn/*.dat; do check halvorn "$f"; done
for f in examples/drevik/*.dat; do check drevik "$f"; done
exit $failed
