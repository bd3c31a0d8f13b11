# shellcheck shell=bash
# Sourced by test_package.sh: changes the library in the editor's window and leaves through
# File, Exit, answering the library's prompt with Yes, as a user saving it would. The layout is
# the one of a first start (tests/e2e/run_e2e.sh drives the same window in detail).
#
#   save_library_through_the_window <window id> <pid of the job that started the editor>
# Returns the job's exit status, or 1 when a step of the way does not come.

# The id of a visible window of the process other than its main window.
other_window_of() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -vx "$2" | head -n 1 || true
}

save_library_through_the_window() {
  local main=$1 pid=$2 popup='' prompt='' X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$main")"
  : "$WIDTH" "$HEIGHT" "$SCREEN"  # set by the geometry, not needed
  local left=$X top=$Y app
  app=$(xdotool getwindowpid "$main")
  xdotool windowfocus --sync "$main"
  # The File menu opens right below the menu bar, which tells where the views begin.
  xdotool mousemove --sync $((left + 12)) $((top + 6)) click 1
  for _ in $(seq 1 100); do
    popup=$(other_window_of "$app" "$main")
    [ -n "$popup" ] && break
    sleep 0.1
  done
  [ -n "$popup" ] || { echo "the File menu did not open"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  local views=$((Y - top + 14))
  xdotool key Escape
  for _ in $(seq 1 100); do
    [ -z "$(other_window_of "$app" "$main")" ] && break
    sleep 0.1
  done
  # Palette tile (5, 3) into the buffer, stamped at cell (6, 4) of the library, right of the
  # 284-pixel left panel.
  xdotool mousemove --sync $((left + 16 * 5 + 8)) $((top + views + 16 * 3 + 8)) click 1
  xdotool mousemove --sync $((left + 284 + 16 * 6 + 8)) $((top + views + 16 * 4 + 8)) click 1
  xdotool windowfocus --sync "$main"
  xdotool key alt+f
  sleep 0.2
  xdotool key x
  prompt=$(timeout 30 xdotool search --sync --onlyvisible --name '^Library' 2>/dev/null | head -n 1)
  [ -n "$prompt" ] || { echo "the library's prompt did not appear"; return 1; }
  xdotool windowfocus --sync "$prompt"
  xdotool key Return
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  return "$status"
}
