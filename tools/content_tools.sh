#!/usr/bin/env bash
# Installs what `make content` needs to make the game's models and texture
# sets again: Blender (run headless) and numpy and Pillow for Debian's Python.
# Neither `make play` nor `make test` needs them: their outputs are committed.
set -euo pipefail

PACKAGES=(blender python3-numpy python3-pil)

# shellcheck source=tools/apt_install.sh
source "$(dirname "${BASH_SOURCE[0]}")/apt_install.sh"
install_missing "content tools" --with-recommends "${PACKAGES[@]}"
