#!/usr/bin/env bash
# Runs every bundled example under valgrind memcheck and fails (status 1) on
# any invalid access, any use of an undefined value, or any block of memory
# still allocated at exit, reachable or not.
#   scripts/memcheck.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -x "$build/halvorn" ]; then
  cmake -S . -B "$build" >/dev/null && cmake --build "$build" -j"$(nproc)" --target halvorn >/dev/null
fi
exe=$(cd "$build" && pwd)/halvorn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for f in examples/*.dat; do
  name=$(basename "$f" .dat)
  cp "$f" "$work/"
  rc=0
  (cd "$work" && valgrind --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --track-origins=yes --error-exitcode=99 --log-file="$name.memcheck" "$exe" "$name" >"$name.out") || rc=$?
  heap=$(grep -o "in use at exit: .*" "$work/$name.memcheck" || echo "in use at exit: ?")
  errors=$(grep -o "ERROR SUMMARY: [0-9]* errors" "$work/$name.memcheck" || echo "ERROR SUMMARY: ?")
  echo "$name: exit $rc, $errors, $heap"
  if [ "$rc" -ne 0 ]; then
    failed=1
    cat "$work/$name.memcheck"
  fi
done
exit $failed
