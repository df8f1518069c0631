#!/usr/bin/env bash
# Measures how long every test takes and keeps it where CTest's shards are cut from
# (tests/test_entries.cmake): tests/test_durations.txt for an optimised build,
# tests/test_durations_sanitized.txt for a sanitizer build. Run it when tests were added or have
# become much slower or faster, on a build with every test program built, and commit the file:
#
#   scripts/test_durations.sh [BUILD_DIR]     # default build; ctest at -j3 (JOBS sets it)
#
# Nothing is written when a test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${1:-build}"
kept=tests/test_durations.txt
what="an optimised build"
if grep -Eq '^MRK_(SANITIZE|FUZZ):BOOL=ON' "$build/CMakeCache.txt"; then
  kept=tests/test_durations_sanitized.txt
  what="the sanitizer build"
  # As scripts/test.sh runs them.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
times=$(mktemp)
trap 'rm -f "$times" "$kept.new"' EXIT

# Each test program appends "program test milliseconds" for every test it runs.
if ! MRK_TEST_TIMES="$times" ctest --test-dir "$build" -j "${JOBS:-3}" --timeout 300 --output-on-failure >&2; then
  echo "test_durations: a test failed; $kept is left as it was" >&2
  exit 1
fi
{
  echo "# How long each test took in $what, in ms: program, test, ms."
  echo "# Written by scripts/test_durations.sh; CTest's shards are cut from it."
  # A test run more than once (a process of its own started again, say) keeps its longest time.
  awk 'NF == 3 { k = $1 " " $2; if (!(k in t) || $3 + 0 > t[k]) t[k] = $3 + 0 } END { for (k in t) print k, t[k] }' \
    "$times" | LC_ALL=C sort
} > "$kept.new"
mv "$kept.new" "$kept"
echo "test_durations: $(grep -vc '^#' "$kept") tests in $kept"
