#!/usr/bin/env bash
# Tests the Debian package as a player's machine gets it, in a clean Debian 12
# root made with debootstrap: apt-get installs the package and its libraries,
# a normal user checks the content and runs the main menu headless, apt-get
# removes it again and nothing of it may be left. The desktop entry, the
# AppStream metadata and the package itself go through their validators.
#
#   sudo tools/test_package.sh [PACKAGE.deb]     (default: the newest build/package/errand_*.deb)
#
# Needs root (debootstrap, chroot, mount) and a few minutes; CI does not run it.
# The Debian mirror is the one this machine's apt uses. The root is made once
# in build/package-test/pristine and copied fresh for every run; remove that
# folder to start from a new debootstrap.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "test_package: needs root (debootstrap, chroot)" >&2
  exit 2
fi
deb=${1:-$(ls -t build/package/errand_*.deb 2>/dev/null | head -n 1)}
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "test_package: no package; run 'make package' first" >&2
  exit 2
fi
deb=$(realpath "$deb")
bash tools/setup_package.sh --validate

work=$(realpath -m build/package-test)
pristine=$work/pristine
root=$work/root
user=player
failures=0
step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The Debian suites this machine's apt is configured with, as sources.list lines.
sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Origin: Debian' 'Codename: bookworm' \
  'Identifier: Packages' | sort -u)
mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<< "$sources")
if [ -z "$mirror" ]; then
  echo "test_package: this machine's apt has no Debian 12 (bookworm) source to take the mirror from" >&2
  exit 2
fi

unmount_all() {
  for m in "$root/proc" "$root/sys"; do
    if mountpoint -q "$m"; then umount -l "$m"; fi
  done
}
trap unmount_all EXIT

if [ ! -f "$pristine/.debootstrap-done" ]; then
  step "debootstrap: a minimal Debian 12 root"
  rm -rf "$pristine"
  mkdir -p "$pristine"
  debootstrap --variant=minbase bookworm "$pristine" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; exit 1; }
  touch "$pristine/.debootstrap-done"
fi
step "a fresh copy of the clean root"
unmount_all
if findmnt -rn -o TARGET | grep -q "^$root/"; then
  echo "test_package: something is still mounted under $root" >&2
  exit 1
fi
rm -rf "$root"
cp -a "$pristine" "$root"
rm -f "$root/.debootstrap-done"
mount -t proc proc "$root/proc"   # the game finds its data from /proc/self/exe
mount -t sysfs sysfs "$root/sys"
cp /etc/resolv.conf "$root/etc/resolv.conf"
awk '{ print "deb " $0 }' <<< "$sources" > "$root/etc/apt/sources.list"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_user() { chroot "$root" su - "$user" -c "$1"; }
in_root useradd --create-home --shell /bin/bash "$user"
cp "$deb" "$root/tmp/"
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends | sed 's/^/Depends: /'

step "apt-get install ./$(basename "$deb")"
in_root apt-get update -qq
before=$(in_root dpkg-query -W -f '${Package}\n' | sort)
touch "$root/tmp/.before-install"
if in_root sh -c "cd /tmp && apt-get install -y -q ./$(basename "$deb")" > "$work/install.log" 2>&1; then
  added=$(comm -13 <(echo "$before") <(in_root dpkg-query -W -f '${Package}\n' | sort) | grep -cvx errand || true)
  pass "installed, with the $added packages it needs"
  grep -E "^(Need to get|After this)" "$work/install.log" || true
else
  tail -n 30 "$work/install.log"
  fail "apt-get install"
fi
in_root dpkg -L errand | sort > "$work/files.txt"
echo "files: $(wc -l < "$work/files.txt") paths, the executable at $(grep -x /usr/games/errand "$work/files.txt")"

step "as the user '$user': errand --check-content"
echo "errand on the user's PATH: $(as_user 'command -v errand' || echo 'not found')"
if out=$(as_user "errand --check-content" 2>&1); then
  echo "$out" | tail -n 3
  if grep -q "in /usr/share/games/errand$" <<< "$out"; then pass "content found in /usr/share/games/errand"; else fail "content not read from /usr/share/games/errand"; fi
else
  echo "$out" | tail -n 20
  fail "errand --check-content"
fi

step "as the user '$user': errand --headless --scene \"Main Menu\" --seconds 2"
if out=$(as_user "errand --headless --scene 'Main Menu' --seconds 2 --log /tmp/errand-menu.log" 2>&1); then
  echo "$out" | tail -n 5
  pass "the main menu ran headless for 2 seconds"
else
  echo "$out" | tail -n 20
  fail "errand --headless --scene \"Main Menu\" --seconds 2"
fi
# Beyond the headless run: the window path, on SDL's offscreen driver and
# Mesa's software OpenGL, as the package's Depends bring them.
step "as the user '$user': errand --screenshot (a window, offscreen)"
rm -f "$root/tmp/errand-menu.png"
if out=$(as_user "errand --screenshot /tmp/errand-menu.png --scene 'Main Menu' --seconds 1 --size 640x360" 2>&1) &&
  [ -s "$root/tmp/errand-menu.png" ]; then
  cp "$root/tmp/errand-menu.png" "$work/menu.png"
  pass "the main menu drawn in a window ($work/menu.png)"
else
  echo "$out" | tail -n 20
  fail "errand --screenshot"
fi
prefs=$(as_user 'find ~ -path "*Errand*" -type f' 2>/dev/null || true)
echo "the player's preferences: ${prefs:-none written}"
echo "man page: $(zcat "$root/usr/share/man/man6/errand.6.gz" | grep -m1 '^\.TH')"

step "validators"
desktop=$root/usr/share/applications/example.errand_game.Errand.desktop
metainfo=$root/usr/share/metainfo/example.errand_game.Errand.metainfo.xml
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
  pass "desktop-file-validate"
else
  echo "$out"
  fail "desktop-file-validate"
fi
# The screenshots and the homepage are on the game's own site, which this
# machine cannot reach: the addresses are checked for form, not fetched.
if appstreamcli validate --no-net --pedantic "$metainfo"; then pass "appstreamcli validate"; else fail "appstreamcli validate"; fi
lintian_log=$work/lintian.log
lintian --tag-display-limit 0 --display-info "$deb" > "$lintian_log" 2>&1 || true
sed 's/^/  /' "$lintian_log"
if grep -q '^E: ' "$lintian_log"; then fail "lintian reports errors"; else pass "lintian: no errors"; fi

step "apt-get remove errand"
if in_root apt-get remove -y -q errand > "$work/remove.log" 2>&1; then pass "removed"; else tail -n 20 "$work/remove.log"; fail "apt-get remove"; fi
if status=$(in_root dpkg-query -W -f '${db:Status-Abbrev}' errand 2>/dev/null); then
  fail "dpkg still lists errand as '$status' (conffiles or a failed removal)"
else
  pass "dpkg no longer knows errand (no configuration left behind)"
fi
left=()
while read -r path; do
  [ -e "$root$path" ] || continue
  # A folder another package owns too (/usr/share/icons, ...) stays, rightly.
  in_root dpkg-query -S "$path" > /dev/null 2>&1 && continue
  left+=("$path")
done < "$work/files.txt"
if [ ${#left[@]} -eq 0 ]; then
  pass "nothing of the package is left"
else
  printf '  left: %s\n' "${left[@]}"
  fail "${#left[@]} paths of the package are left"
fi
# Files that appeared since the install and that no package owns: none may be
# the game's; the others are caches that other packages' triggers wrote.
in_root dpkg-query -W -f '${Package}\n' | xargs chroot "$root" dpkg-query -L 2>/dev/null | sort -u > "$work/owned.txt"
(cd "$root" && find usr etc var/lib -xdev -newer tmp/.before-install ! -type d \
  ! -path 'var/lib/dpkg/*' ! -path 'var/lib/apt/*' | sed 's|^|/|' | sort -u) > "$work/new.txt"
comm -23 "$work/new.txt" "$work/owned.txt" > "$work/unowned.txt"
if grep -i errand "$work/unowned.txt"; then
  fail "files of the game left that no package owns"
else
  pass "no file of the game left anywhere ($(wc -l < "$work/unowned.txt") unowned new files, all other packages' caches and links)"
fi
# What apt-get remove never touches: the user's own files.
echo "the player's home keeps: $(as_user 'find ~ -type f -path "*Errand*" | wc -l') preference files"

unmount_all
step "result"
if [ "$failures" -eq 0 ]; then
  echo "package test: all passed"
else
  echo "package test: $failures failed"
  exit 1
fi
