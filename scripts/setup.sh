#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the window need and is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang lld pkg-config libsdl2-dev libgtest-dev libgmock-dev googletest
      libbenchmark-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra zlib1g-dev
      xvfb x11-apps sox libx11-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
