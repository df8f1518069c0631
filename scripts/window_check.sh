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

flic=$(mktemp --suffix=.flc)
"$root/build/bin/smoke_flic" "$flic"
status=0
SDL_AUDIODRIVER=dummy MRK_BACKEND=sdl timeout 60 "$root/build/bin/reelview" "$flic" < /dev/null || status=$?
rm -f "$flic"
[ "$status" -eq 0 ] || { echo "window check: reelview ended with $status, not 0 by itself"; exit 1; }
