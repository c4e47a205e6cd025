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

# shellcheck source=tools/apt_install.sh
source "$(dirname "${BASH_SOURCE[0]}")/apt_install.sh"
install_missing "setup_package" "${PACKAGES[@]}"
