#!/usr/bin/env bash
# The computer's wars as `mrk` plays them headless for an idle player, to 8 November 1864:
#   scripts/computer_wars.sh [BUILD_DIR] [WAR...]      (default: build, and the four wars below)
# A war is COMPUTER,PRESET: the side the computer plays (1 Union, 2 Confederacy) and the realism
# preset every setting takes; the four are 2,0 2,4 1,0 1,4. Each war is played twice:
# - by `mrk` itself on a copy of the data tree, with no input after the start (`mrk -c` when the
#   player is the Union; from the main menu with the side button when the computer is the Union),
#   on the virtual clock, writing the hash of the campaign at the start of every night (MRK_HASH);
# - by the whole-war check of campaign_tests (WholeWar.TheWarsToTheCalendarsEnd) at the seed the
#   headless program draws at start-up, writing the same night lines (MRK_WAR_HASHES), its
#   figures and the stalls it finds.
# When every night of the two is the same, the check's figures and findings are those of the
# program's war. What each run printed and the two hash files stay in OUT (default
# computer-wars/ in the current directory); a line a war says whether the two agreed and how
# long each took. MRK_BIN names another `mrk` to play (an older build, say); JOBS wars run at
# once (default 4); a program's war is stopped after MAX_MINUTES (default 240).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
wars=("$@")
[ ${#wars[@]} -gt 0 ] || wars=(2,0 2,4 1,0 1,4)
mrk=${MRK_BIN:-$build/bin/mrk}
tests=$build/bin/campaign_tests
out=$(mkdir -p "${OUT:-computer-wars}" && cd "${OUT:-computer-wars}" && pwd)
jobs=${JOBS:-4}
limit=$(( ${MAX_MINUTES:-240} * 60 ))
# The headless PC's clock starts at 1 June 1995, 09:30 UTC: the program seeds its generators
# with that time when it starts.
seed=801999000

play() {   # play COMPUTER PRESET
    local computer=$1 preset=$2 name=war-$1-$2
    local dir=$out/$name
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -r "$build/data" "$dir/data"
    printf 'Sound=0\nMusic=0\nRealism=%s\n' "$(printf '%s,' $preset $preset $preset $preset $preset $preset $preset $preset $preset | sed 's/,$//')" > "$dir/data/qfn.ini"
    local start=$SECONDS
    (cd "$dir" && MRK_BACKEND=headless MRK_LONG_WARS=1 MRK_WAR=$computer,$preset MRK_WAR_SEED=$seed \
        MRK_WAR_HASHES=$dir/check-hashes.txt "$tests" --gtest_filter='WholeWar.TheWarsToTheCalendarsEnd' \
        > "$dir/check.txt" 2>&1 || true)
    local checkTime=$(( SECONDS - start ))
    local nights
    nights=$(wc -l < "$dir/check-hashes.txt")
    if [ "$computer" = 2 ]; then
        printf 'wait 100\n' > "$dir/run.txt"
        switch=-c
    else
        # The side button, New campaign, yes, and the realism screen's start.
        printf 'wait 3000\nclick 578 210\nwait 1500\nclick 578 317\nwait 1000\nkey Enter\nwait 3000\nclick 577 425\nwait 1000\nkey Enter\n' > "$dir/run.txt"
        switch=
    fi
    start=$SECONDS
    (cd "$dir" && exec env MRK_BACKEND=headless MRK_DATA="$dir/data" MRK_SCRIPT=run.txt MRK_SCRIPT_LIMIT=100000000 \
        MRK_HASH="$dir/mrk-hashes.txt" "$mrk" $switch > "$dir/mrk.txt" 2>&1) &
    local pid=$!
    # The program plays on after its war (the end-of-war screen, the main menu): it is stopped
    # once it has written as many nights as the check's war had.
    while kill -0 "$pid" 2>/dev/null; do
        sleep 10
        local written=0
        [ -f "$dir/mrk-hashes.txt" ] && written=$(grep -c '^night' "$dir/mrk-hashes.txt" || true)
        if [ "$written" -ge "$nights" ] || [ $(( SECONDS - start )) -ge "$limit" ]; then
            kill "$pid" 2>/dev/null || true
            break
        fi
    done
    wait "$pid" 2>/dev/null || true
    local mrkTime=$(( SECONDS - start ))
    grep '^night' "$dir/mrk-hashes.txt" > "$dir/mrk-nights.txt" || true
    local same
    same=$(paste -d' ' "$dir/check-hashes.txt" "$dir/mrk-nights.txt" | awk '$3 == $6 { n++; next } { exit } END { print n + 0 }')
    local verdict="the same war: all $nights nights"
    [ "$same" -eq "$nights" ] || verdict="DIFFERENT after $same of $nights nights (see $dir)"
    printf '%s: %s; check %d s, mrk %d s\n' "$name" "$verdict" "$checkTime" "$mrkTime" > "$dir/verdict.txt"
}

running=0
for war in "${wars[@]}"; do
    play "${war%,*}" "${war#*,}" &
    running=$(( running + 1 ))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$(( running - 1 ))
    fi
done
wait || true
for war in "${wars[@]}"; do
    dir=$out/war-${war%,*}-${war#*,}
    cat "$dir/verdict.txt"
    grep -E '^war:|^  (rest|halted):' "$dir/check.txt" || true
done
