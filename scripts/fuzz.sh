#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer) and runs each for FUZZ_SECONDS seconds (default
# 300), or only the targets named:  scripts/fuzz.sh [fuzz_lbm fuzz_font ...]
# Each target's corpus grows in build-fuzz/corpus/<target> from run to run, starting from the
# seeds our writers make; an input that crashes a target is kept in build-fuzz/artifacts.
# FUZZ_BUILD names another build folder already configured with -DMRK_FUZZ=ON (scripts/test.sh
# gives its sanitizer build, which has built the targets).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
seconds="${FUZZ_SECONDS:-300}"
if [ $# -gt 0 ]; then
  fuzzers="$*"
else
  fuzzers=$(find tests/fuzz -name 'fuzz_*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
fi
[ -n "$fuzzers" ] || exit 0

build="${FUZZ_BUILD:-build-fuzz}"
if [ -z "${FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DMRK_FUZZ=ON -DMRK_BENCH=OFF >/dev/null
fi
build="$(cd "$build" && pwd)"
# shellcheck disable=SC2086
ninja -C "$build" make_seeds $fuzzers
seeds="$build/seeds"
rm -rf "$seeds"
"$build/bin/make_seeds" "$seeds"
mkdir -p "$build/artifacts"
# The targets run side by side, one a core, each in a scratch directory of its own: the game's
# error report file lands there.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run_one() {
  local f=$1 corpus="$build/corpus/$1" status=0
  mkdir -p "$corpus" "$scratch/$f"
  (cd "$scratch/$f" && "$build/bin/$f" -max_total_time="$seconds" -print_final_stats=0 \
     -artifact_prefix="$build/artifacts/$f-" \
     "$corpus" $( [ -d "$seeds/$f" ] && echo "$seeds/$f" ) >"$scratch/$f.log" 2>&1) || status=$?
  { echo "== $f ($seconds s)"; tail -n 2 "$scratch/$f.log"; } >"$scratch/$f.out"
  [ "$status" -eq 0 ] || { cat "$scratch/$f.log" >>"$scratch/$f.out"; echo "$f failed" >>"$scratch/$f.out"; }
  cat "$scratch/$f.out"
  echo "$status" >"$scratch/$f.status"
}
slots=$(nproc)
failed=0
for f in $fuzzers; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  run_one "$f" &
done
wait
for f in $fuzzers; do
  [ "$(cat "$scratch/$f.status" 2>/dev/null)" = 0 ] || failed=1
done
exit "$failed"
