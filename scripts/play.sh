#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it in a window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build mrk gamedata
cd build/data
exec ../bin/mrk "$@"
