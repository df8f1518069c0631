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

# Each phase's CPU (user+sys of its processes), from the shell's own count of its children.
cpu_mark=0
phase_done() {   # name; `times` must run in this shell, not a subshell, to count its children
  local f now
  f=$(mktemp)
  times >"$f"
  now=$(sed -n 2p "$f" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] } printf "%d", t * 100 }')
  rm -f "$f"
  printf '== %s: %d.%02d CPU-s (user+sys)\n' "$1" $(((now - cpu_mark) / 100)) $(((now - cpu_mark) % 100))
  cpu_mark=$now
}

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
# The test entries are cut by time and carry their kept durations (tests/test_durations.txt,
# refreshed by scripts/test_durations.sh), so CTest starts the longest first even in a fresh
# build.
# MRK_BENCH=OFF leaves the benchmarks out (the CI does: they measure, they test nothing, and they
# cost a tenth of the build).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMRK_BENCH="${MRK_BENCH:-ON}" >/dev/null
ninja -C build
phase_done "optimised build"
# Written by the tests (MrkScriptedWar), compared after the sanitizer build's run of the same war.
rm -f build/scripted-war-nights.txt build-asan/scripted-war-nights.txt
run_ctest build
phase_done "optimised tests"

echo "== sanitizer build"
# clang, with the fuzz targets: one compile of the libraries serves the tests under the
# sanitizers and the fuzz targets (the libraries also carry libFuzzer's coverage).
# -O1 (the tests' own files -O0) with line tables only: the sanitizers' reports keep their lines,
# the build stays short.
# The data tree is the optimised build's: the data kit is not built or run a second time.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles   # a build by another compiler
fi
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DMRK_SANITIZE=ON -DMRK_FUZZ=ON -DMRK_FUZZ_TRACE_CMP=OFF -DMRK_BENCH=OFF -DMRK_DATA_TREE="$root/build/data" >/dev/null
ninja -C build-asan
phase_done "sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan
# The two builds' heaps lie apart (the sanitizers bring their own allocator): the scripted war
# both played must be the same night by night.
echo "== the scripted war of both builds"
if ! cmp -s build/scripted-war-nights.txt build-asan/scripted-war-nights.txt; then
  diff build/scripted-war-nights.txt build-asan/scripted-war-nights.txt | head -n 4 || true
  echo "the optimised and the sanitizer build played different wars (scripted-war-nights.txt)"
  exit 1
fi
passed=$((passed + 1))
phase_done "sanitizer tests"

fuzzers=$(find tests/fuzz -name 'fuzz_*.cpp' | wc -l)
if [ "$fuzzers" -gt 0 ]; then
  # A short run of each, built above: every seed and what a few seconds of mutation find.
  # scripts/fuzz.sh alone runs them for minutes.
  echo "== fuzz targets (${FUZZ_SECONDS:-5} s each)"
  FUZZ_BUILD=build-asan FUZZ_SECONDS="${FUZZ_SECONDS:-5}" bash scripts/fuzz.sh
  passed=$((passed + fuzzers))
  phase_done "fuzz targets"
fi

echo "== window check under Xvfb"
xvfb-run -a -s "-screen 0 1024x768x24" bash scripts/window_check.sh
passed=$((passed + 1))
phase_done "window check"

echo "all: $passed passed, 0 failed"
