#!/usr/bin/env bash
# Installs what `make content` needs to make the game's models and texture
# sets again: Blender (run headless) and numpy and Pillow for Debian's Python.
# Neither `make play` nor `make test` needs them: their outputs are committed.
set -euo pipefail

PACKAGES=(blender python3-numpy python3-pil)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "content tools: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
