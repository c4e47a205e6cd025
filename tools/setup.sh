#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing Errand needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format clang-tidy libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1 mesa-utils
  libbullet-dev librecast-dev
  libopenal-dev libopenal1 libstb-dev libtinygltf-dev fonts-dejavu-core
  libglm-dev libboost1.81-dev nlohmann-json3-dev
  libcurl4-openssl-dev libcli11-dev
  libembree-dev
  sox libsox-fmt-all
)

# shellcheck source=tools/apt_install.sh
source "$(dirname "${BASH_SOURCE[0]}")/apt_install.sh"
install_missing "setup" "${PACKAGES[@]}"
