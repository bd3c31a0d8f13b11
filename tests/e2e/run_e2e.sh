#!/usr/bin/env bash
# Drives the real editor on a virtual X server: picks a palette tile, stamps it into the editor
# level, saves that level through Qt's own save dialog, stamps into the library, leaves through
# the File menu and answers the library's prompt. The files on disk must hold the stamped codes
# and the program must end with exit code 0.
#
#   run_e2e.sh <path of the built mapwright>
#
# The program runs from a folder of its own (its program directory holds the palette and the
# library) with a settings folder of its own, so nothing of the user's is read or written.
# Exits 77 when xvfb-run is not installed.
set -euo pipefail

built=${1:?usage: run_e2e.sh <path of the built mapwright>}

if [ -z "${MAPWRIGHT_E2E_DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "SKIP: xvfb-run is not installed"
    exit 77
  fi
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env MAPWRIGHT_E2E_DISPLAY=1 "$0" "$@"
fi

for tool in xdotool od; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

source "$(dirname "$0")/common.sh"

step() { echo "== $*"; }

# ---- The program's own folders ----------------------------------------------------------------

e2e_folders "$built" e2e
out="$work/out"
mkdir -p "$out"
# The tool bar hidden, so that the views begin right below the menu bar and the title strip.
printf '[View]\nToolBar=0\n' >"$config/MAPWRIGHT.INI"
# An empty library, so that the one stamp is all it holds afterwards.
head -c 23040 /dev/zero >"$program/library.vt0"

# ---- Helpers ------------------------------------------------------------------------------------

# The id of the first visible window whose title matches, waiting for it to appear.
wait_window() {
  timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# Waits until no visible window's title matches.
wait_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Waits until the file exists with the given size.
wait_file() {
  for _ in $(seq 1 100); do
    [ -f "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# The 16-bit code of cell (col, row) of a world file, low byte first, as four hex digits.
cell_code() {
  local bytes
  bytes=$(od -An -tx1 -j $((2 * (128 * $3 + $2))) -N 2 "$1" | tr -d ' \n')
  echo "${bytes:2:2}${bytes:0:2}"
}

# The number of bytes of a file that are not zero.
nonzero_bytes() {
  tr -d '\000' <"$1" | wc -c
}

# Geometry of a window: sets X, Y, WIDTH, HEIGHT.
geometry_of() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
}

# A click at a point of the main window's client area.
click_at() {
  xdotool mousemove --sync $((main_x + $1)) $((main_y + $2))
  xdotool click 1
}

# ---- The run -----------------------------------------------------------------------------------

# Starts the editor in folder $1 with the arguments that follow and waits for its main window:
# sets `pid` and `main`. Until the window shows, an error box (a palette that cannot be loaded)
# or the program ending early fails the run.
start_editor() {
  local folder=$1
  shift
  (cd "$folder" && exec env XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$program/mapwright" \
    "$@" 2>>"$work/stderr") &
  pid=$!
  main=
  for _ in $(seq 1 600); do
    main=$(xdotool search --onlyvisible --name '^MAPWRIGHT' 2>/dev/null | head -n 1 || true)
    [ -n "$main" ] && break
    # The error box carries the application's title.
    box=$(xdotool search --onlyvisible --name '^Vantor 1 Edit 3.0' 2>/dev/null | head -n 1 || true)
    [ -z "$box" ] || fail "the editor showed an error box at start-up"
    kill -0 "$pid" 2>/dev/null || fail "the editor ended at start-up"
    sleep 0.1
  done
  [ -n "$main" ] || fail "the main window did not appear"
}

# Waits for the editor to end and checks its exit code.
wait_exit() {
  local ended= status=0
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  [ -n "$ended" ] || fail "the editor did not end"
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "the editor ended with exit code $status"
}

step "starting the editor"
start_editor "$current"
geometry_of "$main"
main_x=$X main_y=$Y
echo "main window $main at $X,$Y, $WIDTH x $HEIGHT: $(xdotool getwindowname "$main")"
if [ "$WIDTH" -ne 600 ] || [ "$HEIGHT" -ne 400 ]; then
  fail "the first start should open 600 x 400"
fi
xdotool windowfocus --sync "$main"

# The File menu opens right below the menu bar, which tells where the views begin.
step "measuring the menu bar"
click_at 12 6
popup=
for _ in $(seq 1 100); do
  popup=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main" | head -n 1 || true)
  [ -n "$popup" ] && break
  sleep 0.1
done
[ -n "$popup" ] || fail "the File menu did not open"
geometry_of "$popup"
menu=$((Y - main_y))
echo "menu bar $menu high"
xdotool key Escape
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qvx "$main" || break
  sleep 0.1
done

# Palette tile (5, 3) is index 53, the background code 53 * 32.
palette_col=5 palette_row=3 code=06a0
editor_col=3 editor_row=2
library_col=6 library_row=4
title=14
editor_top=$((menu + title + 200 + 4 + title))
library_top=$((menu + title))
right=284

step "picking palette tile ($palette_col, $palette_row)"
click_at $((16 * palette_col + 8)) $((menu + title + 16 * palette_row + 8))

step "stamping it into the editor at ($editor_col, $editor_row)"
click_at $((right + 16 * editor_col + 8)) $((editor_top + 16 * editor_row + 8))

step "saving with Ctrl+S"
xdotool windowfocus --sync "$main"
xdotool key ctrl+s
dialog=$(wait_window '^Save Level')
[ -n "$dialog" ] || fail "the save dialog did not appear"
xdotool windowfocus --sync "$dialog"
# The name box has the focus; the default extension completes the typed name.
xdotool key ctrl+a
xdotool type --delay 10 "$out/level"
for _ in 1 2 3; do
  xdotool key Return
  wait_gone '^Save Level' && break
done
xdotool search --onlyvisible --name '^Save Level' >/dev/null 2>&1 && fail "the save dialog stayed open"
saved="$out/level.vt1"
wait_file "$saved" 23040 || fail "$saved was not written as a world file"
[ "$(cell_code "$saved" "$editor_col" "$editor_row")" = "$code" ] ||
  fail "cell ($editor_col, $editor_row) of the saved level holds $(cell_code "$saved" "$editor_col" "$editor_row"), not $code"
[ "$(nonzero_bytes "$saved")" -eq 2 ] || fail "the saved level holds more than the one stamp"

step "stamping into the library at ($library_col, $library_row)"
click_at $((right + 16 * library_col + 8)) $((library_top + 16 * library_row + 8))

step "leaving through File, Exit"
xdotool windowfocus --sync "$main"
xdotool key alt+f
sleep 0.2
xdotool key x
prompt=$(wait_window '^Library')
[ -n "$prompt" ] || fail "the library's prompt did not appear"
echo "prompt: $(xdotool getwindowname "$prompt")"
xdotool windowfocus --sync "$prompt"
xdotool key Return

wait_exit

library="$program/library.vt0"
[ "$(stat -c %s "$library")" -eq 23040 ] || fail "library.vt0 is no longer a world file"
[ "$(cell_code "$library" "$library_col" "$library_row")" = "$code" ] ||
  fail "cell ($library_col, $library_row) of library.vt0 holds $(cell_code "$library" "$library_col" "$library_row"), not $code"
[ "$(nonzero_bytes "$library")" -eq 2 ] || fail "library.vt0 holds more than the one stamp"
[ -f "$config/MAPWRIGHT.INI" ] || fail "the settings were not written at exit"
[ -z "$(ls -A "$current")" ] || fail "the editor left files in its current folder: $(ls -A "$current")"
[ "$(cell_code "$saved" "$editor_col" "$editor_row")" = "$code" ] || fail "the saved level changed at exit"

# ---- A level named on the command line ----------------------------------------------------------

# Opened from its folder by a relative name, the level is titled: Ctrl+S writes it in place
# without asking, and Ctrl+Q leaves, nothing being unsaved.
step "starting the editor with level.vt1"
start_editor "$out" level.vt1
geometry_of "$main"
main_x=$X main_y=$Y
xdotool windowfocus --sync "$main"
step "stamping the picked tile at (4, $editor_row) and saving with Ctrl+S"
click_at $((16 * palette_col + 8)) $((menu + title + 16 * palette_row + 8))
click_at $((right + 16 * 4 + 8)) $((editor_top + 16 * editor_row + 8))
xdotool key ctrl+s
for _ in $(seq 1 100); do
  [ "$(cell_code "$saved" 4 "$editor_row")" = "$code" ] && break
  sleep 0.1
done
[ "$(cell_code "$saved" 4 "$editor_row")" = "$code" ] || fail "Ctrl+S did not save the level named on the command line"
xdotool search --onlyvisible --name '^Save Level' >/dev/null 2>&1 && fail "Ctrl+S asked for a name"
[ "$(nonzero_bytes "$saved")" -eq 4 ] || fail "the level does not hold exactly the two stamps"
step "leaving with Ctrl+Q"
xdotool key ctrl+q
wait_exit

echo "PASS"
