#!/usr/bin/env bash
# Starts and closes the real editor ten times in a row under a window manager (openbox on a
# virtual X server), once from no settings file and once from one that holds a geometry of its
# own. Every start must put the window's outer frame exactly where the settings file says, and
# every close must store exactly that again: the round trip through the manager's frame is
# stable.
#
#   run_geometry.sh <path of the built mapwright>
#
# MAPWRIGHT_GEOMETRY_SCREENSHOT=<file.png> keeps a picture of the whole screen, taken at the
# first start, when ImageMagick's import is installed.
# Exits 77 when xvfb-run or openbox is not installed.
set -euo pipefail

built=${1:?usage: run_geometry.sh <path of the built mapwright>}
starts=10

if [ -z "${MAPWRIGHT_GEOMETRY_DISPLAY:-}" ]; then
  for tool in xvfb-run openbox; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env MAPWRIGHT_GEOMETRY_DISPLAY=1 "$0" "$@"
fi

for tool in xdotool wmctrl xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

here=$(cd "$(dirname "$0")" && pwd)
# A sanitised build checks for leaks at exit; the system libraries' own are not the editor's.
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d "${TMPDIR:-/tmp}/mapwright-geometry.XXXXXX")
pid=
manager=
cleanup() {
  local p
  for p in "$pid" "$manager"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
      kill "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if [ -s "$work/stderr" ]; then
    echo "--- the editor's error output:"
    cat "$work/stderr"
  fi
  exit 1
}

# ---- The program's own folders and the window manager ------------------------------------------

program="$work/program"
config="$work/config"
current="$work/current"
mkdir -p "$program" "$config" "$current"
cp "$built" "$program/mapwright"
palette="$(dirname "$built")/tilepalette.bmp"
[ -f "$palette" ] || fail "no palette beside $built; build the mapwright_assets target first"
cp "$palette" "$program/"

openbox >"$work/openbox.log" 2>&1 &
manager=$!
for _ in $(seq 1 100); do
  wmctrl -m >/dev/null 2>&1 && break
  kill -0 "$manager" 2>/dev/null || { cat "$work/openbox.log"; fail "openbox ended at start-up"; }
  sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not take over the display"

# ---- Helpers ------------------------------------------------------------------------------------

# The stored outer geometry, "left top width height", from [MainWindow] of the settings file.
stored_geometry() {
  awk -F= '
    /^\[/ { section = $0; next }
    section == "[MainWindow]" && $1 ~ /^(Left|Top|Width|Height)$/ { value[$1] = $2 }
    END { print value["Left"], value["Top"], value["Width"], value["Height"] }
  ' "$config/MAPWRIGHT.INI"
}

# The window's outer frame, "left top width height": the client area as the X server has it,
# widened by the frame extents that the window manager announces. Empty until the manager has
# framed the window.
outer_geometry() {
  local extents x y w h
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$extents" ] || return 0
  IFS=, read -r left right top bottom <<<"$extents"
  eval "$(xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ { print "x=" $2+0 }
    /Absolute upper-left Y/ { print "y=" $2+0 }
    /^ *Width/ { print "w=" $2+0 }
    /^ *Height/ { print "h=" $2+0 }')"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# Starts the editor, waits until its framed window stands where `expected` says (or for five
# seconds), keeps a screenshot when asked, and closes it through the window manager. Sets SEEN
# to where the window stood.
start_and_close() {
  local expected=$1 main= shot=${2:-}
  (cd "$current" && exec env XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$program/mapwright" \
    2>"$work/stderr") &
  pid=$!
  for _ in $(seq 1 300); do
    main=$(xdotool search --onlyvisible --pid "$pid" --name '^MAPWRIGHT' 2>/dev/null | head -n 1 || true)
    [ -n "$main" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the editor ended at start-up"
    sleep 0.1
  done
  [ -n "$main" ] || fail "the main window did not appear"
  SEEN=
  for _ in $(seq 1 50); do
    SEEN=$(outer_geometry "$main")
    [ "$SEEN" = "$expected" ] && break
    sleep 0.1
  done
  # Whatever follows the frame has had its turn too.
  sleep 0.2
  SEEN=$(outer_geometry "$main")
  if [ -n "$shot" ] && command -v import >/dev/null; then
    import -window root "$shot"
  fi
  wmctrl -i -c "$main"
  local ended=
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  [ -n "$ended" ] || fail "the editor did not end when the window manager closed it"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "the editor ended with exit code $status"
  [ -f "$config/MAPWRIGHT.INI" ] || fail "the settings were not written at exit"
}

# Runs `starts` starts from the settings as they are; `first` is where the first start must
# put the window. Every start must show the window where the file says and store it unchanged.
round_trip() {
  local name=$1 expected=$2 shot=${3:-} i stored
  echo "== $name: $starts starts, expecting $expected"
  for i in $(seq 1 "$starts"); do
    start_and_close "$expected" "$([ "$i" -eq 1 ] && echo "$shot")"
    stored=$(stored_geometry)
    echo "start $i: shown at $SEEN, stored $stored"
    [ "$SEEN" = "$expected" ] || fail "$name, start $i: the window stood at $SEEN, not $expected"
    [ "$stored" = "$expected" ] || fail "$name, start $i: stored $stored, not $expected"
  done
}

# ---- The runs ----------------------------------------------------------------------------------

rm -f "$config/MAPWRIGHT.INI"
round_trip "without a settings file" "0 0 600 400" "${MAPWRIGHT_GEOMETRY_SCREENSHOT:-}"

printf '[MainWindow]\nLeft=137\nTop=91\nWidth=801\nHeight=577\n' >"$config/MAPWRIGHT.INI"
round_trip "from a geometry of its own" "137 91 801 577"

echo "PASS"
