# Sourced by the setup scripts: install_missing WHO [--with-recommends] PACKAGE...
# installs the Debian packages of the list that are not installed yet (as root,
# or through sudo) and does nothing when all are there.
install_missing() {
  local who=$1
  shift
  local recommends=(--no-install-recommends)
  if [ "${1:-}" = "--with-recommends" ]; then
    recommends=()
    shift
  fi
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "$who: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${recommends[@]}" "${missing[@]}"
}
