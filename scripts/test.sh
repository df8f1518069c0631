#!/usr/bin/env bash
# Every test: an optimised build with all tests, the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short run of each fuzz target, and the window check in a real
# X server (Xvfb).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
passed=0

run_ctest() {   # build dir
  local log
  log=$(mktemp)
  if ! ctest --test-dir "$1" -j "$jobs" --timeout 300 2>&1 | tee "$log"; then rm -f "$log"; return 1; fi
  if grep -q 'tests failed out of' "$log" && ! grep -q ' 0 tests failed out of' "$log"; then rm -f "$log"; return 1; fi
  local n
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  passed=$((passed + ${n:-0}))
  rm -f "$log"
}

echo "== optimised build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build
run_ctest build

echo "== sanitizer build"
# -O1 with line tables only: the sanitizers' reports keep their lines, the build stays short.
# The data tree is the optimised build's: the data kit is not built or run a second time.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DMRK_SANITIZE=ON -DMRK_BENCH=OFF -DMRK_DATA_TREE="$root/build/data" >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan

fuzzers=$(find tests/fuzz -name 'fuzz_*.cpp' | wc -l)
if [ "$fuzzers" -gt 0 ]; then
  # A short run of each; scripts/fuzz.sh alone runs them for minutes.
  echo "== fuzz targets (${FUZZ_SECONDS:-15} s each)"
  FUZZ_SECONDS="${FUZZ_SECONDS:-15}" bash scripts/fuzz.sh
  passed=$((passed + fuzzers))
fi

echo "== window check under Xvfb"
xvfb-run -a -s "-screen 0 1024x768x24" bash scripts/window_check.sh
passed=$((passed + 1))

echo "all: $passed passed, 0 failed"
