#!/usr/bin/env bash
# Wars a player begins in `mrk` headless: march orders given with the mouse on the first nights,
# every night after ended with a click on the clock, to the calendar's end:
#   scripts/player_wars.sh [BUILD_DIR] [WAR...]     (default: build, and the four wars below)
# A war is ORDERS,PRESET: the player's orders (below: union-march, union-advance,
# confederate-march, confederate-advance) and the realism preset every setting takes (4 is
# General); the four are union-march,4 union-advance,3 confederate-march,4 confederate-advance,3.
# The campaign is saved on the orders screen of the last night with orders (MRK_HASH's `saved`
# line); the whole-war check (WholeWar.TheWarFromASave) plays on from that save with every
# watch, writing its night lines (MRK_WAR_HASHES). The check's first line must be the save's and
# each later night the program's: then what the check finds is what the program's player sees.
# What each run printed, the screenshots of each order given (the formation's panel under the
# pointer) and the hash files stay in OUT (default player-wars/ in the current directory); a
# line a war says whether the two agreed and how long each took. JOBS wars run at once (default
# 3); a program's war is stopped after MAX_MINUTES (default 240).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
wars=("$@")
[ ${#wars[@]} -gt 0 ] || wars=(union-march,4 union-advance,3 confederate-march,4 confederate-advance,3)
mrk=${MRK_BIN:-$build/bin/mrk}
tests=$build/bin/campaign_tests
out=$(mkdir -p "${OUT:-player-wars}" && cd "${OUT:-player-wars}" && pwd)
jobs=${JOBS:-3}
limit=$(( ${MAX_MINUTES:-240} * 60 ))

# The input script's pieces (screen pixels of the 640x480 screen).
onOrdersScreen='await pixel 200 460 f7ebcf 3600000\n'
endNight="${onOrdersScreen}click 193 425\nwait 300\n"
# The night ended and the next one's orders screen up (the day's reports gone).
nextNight="${endNight}${onOrdersScreen}wait 500\n"
# The full-size view of Virginia (the zoom button, a click on the Chesapeake) in unit-orders
# mode (the mode button); both stay so from night to night.
virginia='click 578 452\nwait 500\nclick 395 140\nwait 1500\nclick 578 396\nwait 1000\n'
# The side panel's order buttons.
march='578 26'
advance='550 78'
# order NAME AT ENTRY BUTTON TO: the formation at the pixel AT ("X Y"; ENTRY: the line of the
# stack's menu that names it, "-" when it stands alone), its order's button, its destination;
# then its panel under the pointer is shot as NAME.
order() {
    local name=$1 at=$2 entry=$3 button=$4 to=$5
    printf 'click %s\nwait 1000\n' "$at"
    [ "$entry" = - ] || printf 'click %s\nwait 1000\n' "$entry"
    printf 'click %s\nwait 500\nclick %s\nwait 1000\nmove 600 200\nwait 1500\nmove %s\nwait 1500\nshot %s\nmove 600 200\nwait 1500\n' \
        "$button" "$to" "$at" "$name"
}
save='click 451 425\nwait 1000\ntext "war"\nkey Enter\nwait 1000\n'

# The Union (`mrk -c`): the Army of Northeastern Virginia at Washington, its II Corps at Fort
# Monroe (each in a stack with a fleet: the menu's first line).
army=('193 82' '190 72')
fortMonroe=('285 287' '285 277')
# The Confederacy (the side button on the main menu, a new campaign, the realism screen's
# Done): the 1st Corps at Manassas Junction and the corps at Yorktown, each alone.
manassas=('160 92' -)
yorktown=('262 260' -)
fromTheMenu='wait 3000\nclick 578 210\nwait 1500\nclick 578 317\nwait 1000\nkey Enter\nwait 3000\nclick 577 425\nwait 1000\nkey Enter\nwait 2000\n'

# orders NAME SCRIPT: prints the side's switch of `mrk` ("-" for none) and writes the input
# script of the player's orders up to the save.
orders() {
    local name=$1 script=$2
    case $name in
    union-march)  # the army marches on Manassas Junction, Fort Monroe's corps on Norfolk over Hampton Roads
        echo "-c"
        { printf 'wait 3000\n%b' "$onOrdersScreen$virginia"
          order night1-army "${army[@]}" "$march" "163 98"
          printf '%b' "$nextNight"
          order night2-fort-monroe "${fortMonroe[@]}" "$march" "288 312"
        } > "$script" ;;
    union-advance)  # the army advances on Richmond, then the same corps marches to Norfolk
        echo "-c"
        { printf 'wait 3000\n%b' "$onOrdersScreen$virginia"
          order night1-army "${army[@]}" "$advance" "170 240"
          printf '%b' "$nextNight"
          order night2-fort-monroe "${fortMonroe[@]}" "$march" "288 312"
        } > "$script" ;;
    confederate-march)  # the 1st Corps marches on Alexandria, the corps at Yorktown on Fort Monroe
        echo "-"
        { printf '%b' "$fromTheMenu$onOrdersScreen$virginia"
          order night1-manassas "${manassas[@]}" "$march" "190 92"
          printf '%b' "$nextNight"
          order night2-yorktown "${yorktown[@]}" "$march" "279 296"
        } > "$script" ;;
    confederate-advance)  # the 1st Corps advances on Washington, then the same march on Fort Monroe
        echo "-"
        { printf '%b' "$fromTheMenu$onOrdersScreen$virginia"
          order night1-manassas "${manassas[@]}" "$advance" "197 78"
          printf '%b' "$nextNight"
          order night2-yorktown "${yorktown[@]}" "$march" "279 296"
        } > "$script" ;;
    *) echo "no orders $name" >&2; return 1 ;;
    esac
}

play() {   # play ORDERS,PRESET
    local name=${1/,/-} preset=${1#*,} dir=$out/${1/,/-}
    case $preset in [0-4]) ;; *) echo "$1: no preset $preset" >&2; return 1 ;; esac
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -r "$build/data" "$dir/data"
    local switch
    switch=$(orders "${1%,*}" "$dir/run.txt")
    [ "$switch" != - ] || switch=
    printf 'Sound=0\nMusic=0\nRealism=%s\n' "$(printf '%s,' $preset $preset $preset $preset $preset $preset $preset $preset $preset | sed 's/,$//')" > "$dir/data/qfn.ini"
    { printf '%b' "$save"; for _ in $(seq 1400); do printf '%b' "$endNight"; done; } >> "$dir/run.txt"
    local start=$SECONDS
    (cd "$dir" && exec env MRK_BACKEND=headless MRK_DATA="$dir/data" MRK_SCRIPT=run.txt MRK_SHOTS="$dir" \
        MRK_SCRIPT_LIMIT=100000000 MRK_HASH="$dir/mrk-hashes.txt" "$mrk" $switch > "$dir/mrk.txt" 2>&1) &
    local pid=$! checked=0 nights=0 checkTime=0 mrkCpu='?'
    # The check plays on from the save as soon as it is written; the program, which plays on
    # after its war (the end-of-war screen, the main menu), is stopped once it has written the
    # check's last night.
    while kill -0 "$pid" 2>/dev/null; do
        sleep 2
        if [ "$checked" = 0 ] && grep -q '^saved' "$dir/mrk-hashes.txt" 2>/dev/null; then
            checked=1
            local begun=$SECONDS
            (cd "$dir" && MRK_BACKEND=headless MRK_LONG_WARS=1 MRK_WAR_FROM="$dir/data/WAR.sav" \
                MRK_WAR_HASHES="$dir/check-hashes.txt" "$tests" --gtest_filter='WholeWar.TheWarFromASave' \
                > "$dir/check.txt" 2>&1 || true)
            checkTime=$(( SECONDS - begun ))
            # No line written (a save it could not read): nothing to wait for.
            nights=$(tail -n 1 "$dir/check-hashes.txt" 2>/dev/null | cut -d' ' -f2 || true)
            [ -n "$nights" ] || nights=0
        fi
        local last
        last=$(grep -h '^night' "$dir/mrk-hashes.txt" 2>/dev/null | tail -n 1 | cut -d' ' -f2 || true)
        if { [ "$checked" = 1 ] && [ "${last:-0}" -ge "$nights" ]; } || [ $(( SECONDS - start )) -ge "$limit" ]; then
            mrkCpu=$(awk -v tick="$(getconf CLK_TCK)" '{ print int(($14 + $15) / tick) }' "/proc/$pid/stat" 2>/dev/null || echo '?')
            kill "$pid" 2>/dev/null || true
            break
        fi
    done
    wait "$pid" 2>/dev/null || true
    local mrkTime=$(( SECONDS - start ))
    # The save's line against the check's first; then night by night after the save.
    local verdict
    verdict=$(awk '
        FNR == NR { if ($1 == "saved") saved = $3; else if ($1 == "night") seen[$2] = $3; next }
        FNR == 1 { first = $2; if ($3 != saved) { bad = "the save differs"; exit } next }
        { n++; if (!($2 in seen)) { bad = "the program stopped at night " $2; exit }
          if (seen[$2] != $3) { bad = "DIFFERENT from night " $2; exit } }
        END { if (bad) print bad " after " n + 0 " nights from night " first; else if (!saved) print "NOT SAVED";
              else print "the same war: all " n + 0 " nights from night " first }' \
        "$dir/mrk-hashes.txt" "$dir/check-hashes.txt" 2>/dev/null || echo "no check")
    printf '%s: %s; check %d s, mrk %d s (%s CPU-s)\n' "$name" "$verdict" "$checkTime" "$mrkTime" "$mrkCpu" > "$dir/verdict.txt"
}

for name in "${wars[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    play "$name" &
done
wait || true
for war in "${wars[@]}"; do
    cat "$out/${war/,/-}/verdict.txt" 2>/dev/null || echo "${war/,/-}: not played"
    grep -E '^table:|^  [a-z ]+:|Failure|FAILED' "$out/${war/,/-}/check.txt" 2>/dev/null || true
done
