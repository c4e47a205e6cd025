#!/usr/bin/env bash
# The screenshots of the AppStream metadata (packaging/*.metainfo.xml), taken by
# the game itself with --screenshot from the release build (offscreen when
# there is no display). Run it after a change that shows, and commit what it
# writes in packaging/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/release/app/errand}
out=packaging/screenshots
mkdir -p "$out"
prefs=$(mktemp --suffix=.prefs)
trap 'rm -f "$prefs"' EXIT
shot() {  # NAME SECONDS ARGS...
  local name=$1 seconds=$2
  shift 2
  "$game" --prefs "$prefs" --size 1280x720 --seconds "$seconds" --screenshot "$out/$name.png" "$@" > /dev/null
  echo "wrote $out/$name.png"
}
shot main-menu 2 --seed 24301 --scene "Main Menu"
shot store 5 --seed 24301 --script tools/shots/store_lit.script
shot basement 4 --scene BASETEST --seed 1 --script tools/shots/basetest_corridor.script
