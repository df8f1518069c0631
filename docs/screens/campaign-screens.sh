#!/bin/sh
# Takes the campaign screens' pictures of this folder with the built game, headless:
#   docs/screens/campaign-screens.sh [BUILD_DIR]    (default: build)
# Each run plays an input script in a scratch directory on a copy of the data tree, so the
# realism settings kept in "qfn.ini" start as the data build wrote them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

play() {   # play NAME SWITCH SCRIPT
    mkdir -p "$work/$1"
    cp -r "$build/data" "$work/$1/data"
    printf '%b' "$3" > "$work/$1/run.txt"
    (cd "$work/$1" && MRK_BACKEND=headless MRK_DATA="$work/$1/data" MRK_SCRIPT=run.txt \
        MRK_SHOTS="$work/$1" MRK_SCRIPT_LIMIT=1 "$build/bin/mrk" $2 >/dev/null 2>&1 || true)
}

# A new campaign from the main menu at the "General" preset (every build allowed, four kinds of
# stores), after the steps given (the side button).
start() {
    printf 'wait 3000\n%sclick 578 317\nwait 1000\nkey Enter\nwait 3000\nclick 578 334\nwait 1500\nclick 577 425\nwait 1000\nkey Enter\nwait 6000\n' "$1"
}

# Full-size view of Virginia (the zoom button, then a click on the Chesapeake).
zoom='click 578 452\nwait 500\nclick 395 140\nwait 1500\n'

# The Union: Washington's panel and Dover's (a town without water: its panel shows the key);
# the army at Washington and, through the organisation screen opened on it (right clicks on
# its marker and its entry), its 1st Brigade shown on the map.
play union "" "$(start '')\n${zoom}move 196 79\nwait 500\nshot place-panel-union\n\
move 327 40\nwait 500\nshot place-panel-key\n\
key Space\nwait 500\nmove 193 82\nwait 500\nshot unit-panel-army\n\
click 193 82 right\nwait 1000\nclick 190 74 right\nwait 2000\nmove 320 80\nwait 300\nshot organisation\n\
click 82 213\nwait 500\nclick 60 143\nwait 2500\nmove 450 330\nwait 300\nshot unit-panel-brigade\n"

# The Order of Battle button: the 1st Brigade's menu in the organisation screen, then the map
# after "Show on the map" and after "Give orders" (the pointer left on the side panel).
play button "" "$(start '')\nclick 578 344\nwait 2500\nclick 82 213\nwait 800\nclick 60 143\nwait 300\n\
move 578 300\nwait 1500\nshot organisation-show-on-map\n\
click 578 344\nwait 2500\nclick 82 213\nwait 800\nclick 60 158\nwait 300\nmove 578 300\nwait 1500\n\
shot organisation-give-orders\n"

# The Confederacy, chosen on the main menu: Richmond's panel.
play confederacy "" "$(start 'click 578 210\nwait 1500\n')\n${zoom}move 172 240\nwait 500\nshot place-panel-confederate\n"

# The night's clock runs from 20:00 at a little under a minute of the game a second.
play clock -c "move 600 200\nwait 379500\nshot clock-0200\nwait 127600\nshot clock-0400\nwait 159400\nshot clock-0630\n"

for shot in union/place-panel-union union/place-panel-key union/unit-panel-army union/unit-panel-brigade union/organisation \
            button/organisation-show-on-map button/organisation-give-orders \
            confederacy/place-panel-confederate clock/clock-0200 clock/clock-0400 clock/clock-0630; do
    cp "$work/$shot.png" "$here/"
done
