#!/usr/bin/env bash
# Runs the manual's screenshot script into a folder of its own (the committed pictures in
# docs/manual/ stay as they are) and checks that every picture docs/manual.md shows was made,
# as a PNG of a window's size, and that every picture it made is committed and named there;
# likewise every window and dialog of the list below, at one and at two device pixels to a
# logical one, in windows/.
#
#   manual_screenshots.sh <path of the built mapwright>
#
# Exits 77 when the script says what it lacks (no xvfb-run, openbox, xdotool or ImageMagick).
set -uo pipefail

built=${1:?usage: manual_screenshots.sh <path of the built mapwright>}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
manual="$source_dir/docs/manual.md"
out=$(mktemp -d "${TMPDIR:-/tmp}/mapwright-manual-shots-test.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$source_dir/scripts/manual-screenshots" "$built" "$out"
status=$?
[ "$status" -eq 77 ] && exit 77
[ "$status" -eq 0 ] || fail "scripts/manual-screenshots ended with $status"

# The pictures the manual shows: ![...](manual/NAME.png)
mapfile -t named < <(grep -o '](manual/[A-Za-z0-9_-]*\.png)' "$manual" | sed 's/^](manual\///; s/)$//' | sort -u)
[ "${#named[@]}" -ge 3 ] || fail "the manual names ${#named[@]} pictures"

png_size() {
  local bytes
  read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
  set -- "${bytes[@]}"
  echo "$(($1 << 24 | $2 << 16 | $3 << 8 | $4)) $(($5 << 24 | $6 << 16 | $7 << 8 | $8))"
}
# A picture of a window, made and committed: a PNG between the smallest window's size (a
# message box, at least `least_height` high) and twice the largest's.
check_shot() {
  local name=$1 least_height=$2 shot="$out/$1"
  [ -f "$shot" ] || fail "the script did not make $name"
  [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
    fail "$name is no PNG"
  read -r width height <<<"$(png_size "$shot")"
  [ "$width" -ge 150 ] && [ "$width" -le 2600 ] && [ "$height" -ge "$least_height" ] &&
    [ "$height" -le 1800 ] || fail "$name is $width x $height, no window's size"
  bytes=$(stat -c %s "$shot")
  [ "$bytes" -ge 1000 ] && [ "$bytes" -le 400000 ] || fail "$name has $bytes bytes"
  [ -f "$source_dir/docs/manual/$name" ] || fail "$name is not committed in docs/manual/"
  echo "ok: $name, $width x $height, $bytes bytes"
}
for name in "${named[@]}"; do
  [ -f "$out/$name" ] || fail "the manual shows $name, which the script did not make"
  check_shot "$name" 100
done
for shot in "$out"/*.png; do
  name=$(basename "$shot")
  printf '%s\n' "${named[@]}" | grep -qx "$name" || fail "the script made $name, which the manual does not show"
done
echo "every picture of the manual was made"

windows=(main main-docks about settings shortcuts export-image file-dialog message-box recovery
  main-folder main-tabs main-find)
expected=()
for window in "${windows[@]}"; do
  expected+=("windows/$window-1x.png" "windows/$window-2x.png")
done
for name in "${expected[@]}"; do
  check_shot "$name" 60
done
# Twice the pixels at the second scale, within the window manager's frame: the main window's
# outer size is what the settings remember, and the frame does not scale with the editor.
near() { [ $(($1 - $2)) -ge -32 ] && [ $(($1 - $2)) -le 32 ]; }
for window in "${windows[@]}"; do
  read -r width1 height1 <<<"$(png_size "$out/windows/$window-1x.png")"
  read -r width2 height2 <<<"$(png_size "$out/windows/$window-2x.png")"
  near "$width2" $((2 * width1)) && near "$height2" $((2 * height1)) ||
    fail "$window is $width1 x $height1 at one scale, $width2 x $height2 at two"
done
# The game folder's pictures each show a step further: the folder, then tabs, then the Find dock.
for pair in main:main-folder main-folder:main-tabs main-tabs:main-find; do
  for scale in 1x 2x; do
    cmp -s "$out/windows/${pair%%:*}-$scale.png" "$out/windows/${pair#*:}-$scale.png" &&
      fail "windows/${pair#*:}-$scale.png shows the same as windows/${pair%%:*}-$scale.png"
  done
done
for shot in "$out"/windows/*; do
  name=windows/$(basename "$shot")
  printf '%s\n' "${expected[@]}" | grep -qx "$name" || fail "the script made $name, which is not listed"
done
echo "every window was taken at both scales"
