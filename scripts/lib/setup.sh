# Shared by the scripts: installs the Debian packages that are missing, through sudo when not
# root, and refreshes the package lists only when something has to be installed.
mapwright_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

mapwright_packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils openbox wmctrl
  clang libclang-rt-14-dev
  fonts-dejavu-core
  xclip
  zlib1g-dev tiled
  dpkg-dev lintian desktop-file-utils appstream libxml2-utils shared-mime-info
)

ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_jobs() { nproc 2>/dev/null || echo 2; }
