#!/usr/bin/env bash
# Measures how long every test takes in an optimised build and keeps it in
# tests/test_durations.txt, from which CTest's shards are cut (tests/test_entries.cmake). Run it
# when tests were added or have become much slower or faster, and commit the file:
#
#   scripts/test_durations.sh [BUILD_DIR]     # default build; ctest at -j3 (JOBS sets it)
#
# Nothing is written when a test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${1:-build}"
times=$(mktemp)
trap 'rm -f "$times"' EXIT

# Each test program appends "program test milliseconds" for every test it runs.
if ! MRK_TEST_TIMES="$times" ctest --test-dir "$build" -j "${JOBS:-3}" --timeout 300 --output-on-failure >&2; then
  echo "test_durations: a test failed; tests/test_durations.txt is left as it was" >&2
  exit 1
fi
{
  echo "# How long each test took in an optimised build, in ms: program, test, ms."
  echo "# Written by scripts/test_durations.sh; CTest's shards are cut from it."
  # A test run more than once (a process of its own started again, say) keeps its longest time.
  awk 'NF == 3 { k = $1 " " $2; if (!(k in t) || $3 + 0 > t[k]) t[k] = $3 + 0 } END { for (k in t) print k, t[k] }' \
    "$times" | LC_ALL=C sort
} > tests/test_durations.txt.new
mv tests/test_durations.txt.new tests/test_durations.txt
echo "test_durations: $(grep -vc '^#' tests/test_durations.txt) tests in tests/test_durations.txt"
