#!/usr/bin/env bash
# The whole-war check's long wars played side by side, one process a seed, and their table:
#   scripts/whole_wars.sh [BUILD_DIR]                (default: build)
# TEST names the wars (default WholeWar.TheHundredWars: seeds 1861-1870, presets 0-4, both
# sides; WholeWar.TheWarsToTheCalendarsEnd the thirty; OpponentAgainstOpponent.TheWars the
# computer on both sides), SEEDS the seeds (default 1861 to 1870), JOBS how many run at once
# (default 3). Each seed's output stays in OUT (default whole-wars/ in the current directory);
# REPORT_ONLY=1 plays nothing and gathers what OUT holds.
# Printed: the table, a row a war, sorted by seed and war; then, for each watch of the check,
# how many wars fail it and the worst of what it names.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tests=$build/bin/campaign_tests
test=${TEST:-WholeWar.TheHundredWars}
seeds=${SEEDS:-$(seq 1861 1870)}
jobs=${JOBS:-3}
out=$(mkdir -p "${OUT:-whole-wars}" && cd "${OUT:-whole-wars}" && pwd)

running=0
[ -n "${REPORT_ONLY:-}" ] && seeds=
for seed in $seeds; do
    (MRK_BACKEND=headless MRK_LONG_WARS=1 MRK_WAR_SEED=$seed "$tests" --gtest_filter="$test" \
        > "$out/seed-$seed.txt" 2>&1 || true) &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

set +o pipefail
all=("$out"/seed-*.txt)
if [ "$test" = OpponentAgainstOpponent.TheWars ]; then
    echo '| seed | preset | battles and assaults /100 nights (last) | Union last moved | Confederacy last moved | Union places gained/lost by year | Confederacy places gained/lost by year | ended | wall s | CPU s | fails |'
    echo '|---|---|---|---|---|---|---|---|---|---|---|'
else
    echo '| seed | war | battles and assaults /100 nights (last) | computer last moved | places gained/lost by year | nights on water, longest (over the limit: failing/stopped/following) | changes of hands, most | ended | wall s | CPU s | fails |'
    echo '|---|---|---|---|---|---|---|---|---|---|---|'
fi
grep -h '^table: ' "${all[@]}" | sed 's/^table: //' | sort -t'|' -k2,2n -k3,3
echo
wars=$(grep -h -c '^table: ' "${all[@]}" | paste -sd+ | bc)
echo "$wars wars"
# Orders coming back are told in each war's fails column only: the wars that name them.
echo "orders back: $(grep -h '^table: ' "${all[@]}" | grep -c 'orders back') wars"
# Each watch: the wars whose line names it, and the worst of its lines (most nights or times).
for watch in 'rest' 'halted' 'on water' 'fighting still' 'storming again' 'flipping' 'round'; do
    failed=$(for f in "${all[@]}"; do awk -v w="  $watch: " '
        /^war: /            { war = $0; sub(/, [0-9]+ days.*/, "", war) }
        index($0, w) == 1   { print war }' "$f"; done | sort -u | wc -l)
    echo "$watch: $failed wars"
    for f in "${all[@]}"; do awk -v w="  $watch: " '
        /^war: /          { war = $0; sub(/^war: /, "", war); sub(/, [0-9]+ days.*/, "", war) }
        index($0, w) == 1 { line = substr($0, length(w) + 1); n = 0
                            if (match(line, /[0-9]+ (times|nights)/)) n = substr(line, RSTART, RLENGTH) + 0
                            print n "\t" war ": " line }' "$f"; done | sort -t$'\t' -k1,1nr | head -5 | cut -f2- |
        sed 's/^/    /'
done
