#!/usr/bin/env bash
# Installs, from Debian's packages, what regenerating data/geo/ needs: the Generic Mapping
# Tools with the high-resolution shorelines (and their river and border sets) and the
# country and state outlines. The build itself never needs them.
set -euo pipefail
pkgs=(gmt gmt-gshhg-high gmt-dcw)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "geo install: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
