#!/usr/bin/env bash
# What `make package` needs beyond tools/setup.sh: help2man writes the man page
# from --help, dpkg-shlibdeps (dpkg-dev) and file find the libraries the
# executable links. With --validate it also installs what tools/test_package.sh
# uses: debootstrap, and the validators of the desktop entry, the AppStream
# metadata and the package. Safe to run again.
set -euo pipefail

PACKAGES=(help2man dpkg-dev file gzip)
if [ "${1:-}" = "--validate" ]; then
  PACKAGES+=(debootstrap desktop-file-utils appstream lintian)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup_package: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
