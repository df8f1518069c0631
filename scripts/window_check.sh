#!/usr/bin/env bash
# Runs inside an X server: shows the display test pattern and checks the server's own screenshot,
# then has the middle rows redrawn (only they change) and checks again. Then the animation
# player plays a short animation in the window and must end by itself with 0.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shot=$(mktemp --suffix=.xwd)
coproc SMOKE { MRK_BACKEND=sdl "$root/build/bin/sdl_smoke"; }
read -r -t 60 line <&"${SMOKE[0]}" || { echo "window check: the program did not show its frame"; exit 1; }
[ "$line" = ready ] || { echo "window check: unexpected output '$line'"; exit 1; }
xwd -root -silent > "$shot"
"$root/build/bin/xwd_check" "$shot" || { echo done >&"${SMOKE[1]}"; exit 1; }
echo flip >&"${SMOKE[1]}"
read -r -t 60 line <&"${SMOKE[0]}" || { echo "window check: the program did not show its second frame"; exit 1; }
[ "$line" = ready ] || { echo "window check: unexpected output '$line'"; exit 1; }
xwd -root -silent > "$shot"
echo done >&"${SMOKE[1]}"
wait "$SMOKE_PID" || true
"$root/build/bin/xwd_check" --flipped "$shot"
rm -f "$shot"

# The animation player in the window plays a short animation and ends by itself with 0.
flic=$(mktemp --suffix=.flc)
"$root/build/bin/smoke_flic" "$flic"
status=0
SDL_AUDIODRIVER=dummy MRK_BACKEND=sdl timeout 60 "$root/build/bin/reelview" "$flic" < /dev/null || status=$?
rm -f "$flic"
[ "$status" -eq 0 ] || { echo "window check: reelview ended with $status, not 0 by itself"; exit 1; }
# The sound set-up in the window: its dialog as the server shows it is the dialog of a headless
# run, and pressing the window's close box ends the program with 0.
tree=$(mktemp -d)
cp "$root/build/data/install.dat" "$tree/"
printf 'wait 2000\nshot dialog\n' > "$tree/script.txt"
(cd "$tree" && env -u MRK_BLASTER -u MRK_ULTRASND MRK_BACKEND=headless MRK_SCRIPT=script.txt MRK_SHOTS=. \
  MRK_SCRIPT_LIMIT=1 "$root/build/bin/tonecheck" > /dev/null 2>&1) || true
[ -s "$tree/dialog.png" ] || { echo "window check: the headless set-up showed no dialog"; exit 1; }
(cd "$tree" && exec env -u MRK_BLASTER -u MRK_ULTRASND MRK_BACKEND=sdl "$root/build/bin/tonecheck") &
setup_pid=$!
shown=no
for _ in $(seq 60); do
  sleep 0.5
  xwd -root -silent > "$shot"
  if "$root/build/bin/xwd_check" --picture "$tree/dialog.png" "$shot" > "$tree/check.txt" 2>&1; then shown=yes; break; fi
done
cat "$tree/check.txt"
if [ "$shown" != yes ]; then kill "$setup_pid" 2>/dev/null || true; rm -rf "$tree" "$shot"; echo "window check: the set-up dialog was not shown"; exit 1; fi
"$root/build/bin/x_close" Quillfen
status=0
wait "$setup_pid" || status=$?
rm -rf "$tree" "$shot"
[ "$status" -eq 0 ] || { echo "window check: closing the set-up's window ended it with $status"; exit 1; }
echo "window check: the set-up's dialog shown, its window closed with 0"
