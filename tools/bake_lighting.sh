#!/usr/bin/env bash
# Bakes every scene's static light into content/lightmaps with the game's own
# baker (a path tracer on Embree in the release build). Same scene, same bytes.
# Usage: tools/bake_lighting.sh [SCENE]   (no scene: every scene with static lights)
set -euo pipefail
cd "$(dirname "$0")/.."
make build-release
if [ $# -gt 0 ]; then
  ./build/release/app/errand --bake-lighting --scene "$1"
else
  ./build/release/app/errand --bake-lighting
fi
