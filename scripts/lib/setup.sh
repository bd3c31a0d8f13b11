# Shared by the scripts: installs the Debian packages that are missing, through sudo when not
# root, and refreshes the package lists only when something has to be installed.
mapwright_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Building the editor and running it (scripts/run). The font is the one the window is drawn
# with where the desktop brings none.
mapwright_run_packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev zlib1g-dev
  fonts-dejavu-core
)

# Making the Debian package and checking it (scripts/package): the manual's HTML, the
# validators, lintian, and its window on a virtual X server.
mapwright_package_packages=(
  "${mapwright_run_packages[@]}"
  dpkg-dev lintian desktop-file-utils appstream libxml2-utils shared-mime-info
  xvfb xauth xdotool x11-utils
  python3-markdown
)

# Everything any test needs (scripts/test): the test libraries, the sanitizer and fuzzing
# compiler, the virtual X server with a window manager, the clipboard and Tiled as peers, the
# dialogs' design font, the package's tools for its own test, XTest for the real-window
# benchmark, whose smoke run is a test too, git for the merge driver, and ImageMagick to crop
# the manual's screenshots.
mapwright_test_packages=(
  "${mapwright_package_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
  clang libclang-rt-14-dev
  openbox wmctrl
  fonts-dejavu-extra
  xclip tiled
  git
  imagemagick
  bsdutils
)

ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      no_way_to_install "${missing[@]}"
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

no_way_to_install() {
  local me
  me="scripts/$(basename "$0")"
  {
    echo "$me: these Debian packages are missing: $*"
    echo "They cannot be installed from here: you are not root and sudo is not installed."
    echo "Do one of these, then run $me again:"
    echo "  - run it as root;"
    echo "  - install sudo (as root: apt-get install sudo) and allow yourself to use it;"
    echo "  - install the packages yourself, as root: apt-get install --no-install-recommends $*"
  } >&2
}

build_jobs() { nproc 2>/dev/null || echo 2; }

# Whether the build folder $1 has a target named $2. grep reads the whole list: with -q it would
# stop at the first match, the build tool's next write would then fail, and under pipefail the
# target would count as missing.
has_build_target() {
  cmake --build "$1" --target help | grep -w -- "$2" >/dev/null
}
