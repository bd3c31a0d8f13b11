#!/usr/bin/env bash
# Starts and closes the real editor ten times in a row under a window manager (openbox on a
# virtual X server): from no settings file, from one that holds a geometry of its own, and from
# ones that hold the 32-bit extremes. Every start must put the window's outer frame exactly
# where the settings file says (for the extremes: whole on the screen, and then where the first
# start put it), and every close must store exactly that again: the round trip through the
# manager's frame is stable.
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

source "$(dirname "$0")/common.sh"

# ---- The program's own folders and the window manager ------------------------------------------

e2e_folders "$built" geometry
openbox >"$work/openbox.log" 2>&1 &
manager=$!
e2e_background+=("$manager")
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
# seconds; with `expected` empty, until it stands still), keeps a screenshot when asked, and
# closes it through the window manager. Sets SEEN to where the window stood.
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
  # Until the window stands where expected, or, with nothing expected, at one place for three
  # looks in a row.
  SEEN=
  local last= same=0
  for _ in $(seq 1 50); do
    SEEN=$(outer_geometry "$main")
    [ -n "$expected" ] && [ "$SEEN" = "$expected" ] && break
    if [ -n "$SEEN" ] && [ "$SEEN" = "$last" ]; then
      same=$((same + 1))
      [ -z "$expected" ] && [ "$same" -ge 2 ] && break
    else
      same=0
    fi
    last=$SEEN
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

# Runs `starts` starts from the settings as they are. `expected` is where every start must show
# the window and store it; when empty, the first start must show it whole on the screen, and
# every later one where the first did. Every start must store what it showed.
round_trip() {
  local name=$1 expected=$2 shot=${3:-} i stored
  echo "== $name: $starts starts, expecting ${expected:-the window whole on the screen}"
  for i in $(seq 1 "$starts"); do
    start_and_close "$expected" "$([ "$i" -eq 1 ] && echo "$shot")"
    stored=$(stored_geometry)
    echo "start $i: shown at $SEEN, stored $stored"
    if [ -z "$expected" ]; then
      on_screen $SEEN || fail "$name, start $i: the window stood at $SEEN, not whole on the screen"
      expected=$SEEN
    fi
    [ "$SEEN" = "$expected" ] || fail "$name, start $i: the window stood at $SEEN, not $expected"
    [ "$stored" = "$expected" ] || fail "$name, start $i: stored $stored, not $expected"
  done
}

# True when the rectangle "left top width height" lies whole on the screen.
on_screen() {
  local screen_width screen_height
  read -r screen_width screen_height < <(xwininfo -root | awk -F: '
    /^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 } END { print w, h }')
  [ $# -eq 4 ] && [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$screen_width" ] &&
    [ $(($2 + $4)) -le "$screen_height" ]
}

# The settings file with every key of the window's geometry and splits set to `value`.
write_every_key() {
  printf '[MainWindow]\nLeft=%s\nTop=%s\nWidth=%s\nHeight=%s\n[Splits]\nLeftRight=%s\nLeft=%s\nRight=%s\n' \
    "$1" "$1" "$1" "$1" "$1" "$1" "$1" >"$config/MAPWRIGHT.INI"
}

# ---- The runs ----------------------------------------------------------------------------------

rm -f "$config/MAPWRIGHT.INI"
round_trip "without a settings file" "0 0 600 400" "${MAPWRIGHT_GEOMETRY_SCREENSHOT:-}"

printf '[MainWindow]\nLeft=137\nTop=91\nWidth=801\nHeight=577\n' >"$config/MAPWRIGHT.INI"
round_trip "from a geometry of its own" "137 91 801 577"

# The 32-bit extremes: the window is brought onto the screen and stays there.
write_every_key -2147483648
round_trip "from INT_MIN everywhere" ""
write_every_key 2147483647
round_trip "from INT_MAX everywhere" ""

echo "PASS"
