#!/usr/bin/env bash
# Copy in one process and paste in another on one virtual X server: a block copied by one
# clipboard_peer must arrive byte for byte in a second one, as our MIME type and as plain text
# (read by xclip, a program of no relation to ours); text that xclip offers, under either name
# for plain text, must paste as a block; prose must be refused with the reason.
#
#   clipboard_peer.sh <path of the built clipboard_peer>
#
# Exits 77 when xvfb-run is not installed.
set -euo pipefail

peer=${1:?usage: clipboard_peer.sh <path of the built clipboard_peer>}

if [ -z "${MAPWRIGHT_CLIPBOARD_DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "SKIP: xvfb-run is not installed"
    exit 77
  fi
  exec xvfb-run -a env MAPWRIGHT_CLIPBOARD_DISPLAY=1 "$0" "$@"
fi

command -v xclip >/dev/null || { echo "FAIL: xclip is not installed"; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
# A sanitised build checks for leaks at exit; the system libraries' own are not ours.
export LSAN_OPTIONS="suppressions=$here/e2e/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=xcb

work=$(mktemp -d "${TMPDIR:-/tmp}/mapwright-clipboard.XXXXXX")
server=
cleanup() {
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  exec 3>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do
    [ -s "$f" ] && { echo "--- $(basename "$f"):"; cat "$f"; }
  done
  exit 1
}

step() { echo "== $*"; }

# Waits up to 10 s for the process to write the line to the file; false when it ends first.
await_line() {
  local i
  for i in $(seq 100); do
    grep -qx "$3" "$2" 2>/dev/null && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Three codes in two rows, among them the extremes and an object: 04A1 3005 FFFF / 0000 8000 2FFF.
printf 'MWBK\x01\x00\x03\x00\x02\x00\xa1\x04\x05\x30\xff\xff\x00\x00\x00\x80\xff\x2f' >"$work/block.bin"
printf '04A1 3005 FFFF\n0000 8000 2FFF\n' >"$work/block.txt"

step "one process copies and keeps serving"
mkfifo "$work/control"
"$peer" put "$work/block.bin" <"$work/control" >"$work/put.out" 2>"$work/put.err" &
server=$!
exec 3>"$work/control"
await_line "$server" "$work/put.out" serving || fail "the copying process never owned the clipboard"

step "another process pastes it"
"$peer" take "$work/taken.bin" >"$work/taken.txt" 2>"$work/take.err" ||
  fail "the pasting process found no block"
cmp "$work/block.bin" "$work/taken.bin" || fail "the pasted block differs from the copied one"
cmp "$work/block.txt" "$work/taken.txt" || fail "the pasted block's text form differs"

step "a program of no relation reads both forms"
xclip -o -selection clipboard -t application/x-mapwright-block >"$work/xclip.bin" 2>"$work/xclip.err" ||
  fail "xclip could not read our MIME type"
cmp "$work/block.bin" "$work/xclip.bin" || fail "our MIME type's bytes differ from the block"
xclip -o -selection clipboard -t text/plain >"$work/xclip.txt" 2>>"$work/xclip.err" ||
  fail "xclip could not read the text"
cmp "$work/block.txt" "$work/xclip.txt" || fail "the plain text differs from the block's text form"

step "the copying process stops when told"
echo stop >&3
exec 3>&-
status=0
wait "$server" || status=$?
server=
[ "$status" -eq 0 ] || fail "the copying process ended with exit code $status"

# xclip serves what it was given until the test ends it.
offer_text() {
  printf '%s' "$1" | xclip -i -selection clipboard -quiet "${@:2}" >/dev/null 2>"$work/offer.err" &
  server=$!
  # xclip owns the selection once it can answer; until then a paste finds nothing.
  local i
  for i in $(seq 100); do
    [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "xclip never owned the clipboard"
}

stop_offer() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
}

for target in UTF8_STRING text/plain; do
  step "text that xclip offers as $target pastes as the block"
  offer_text "04a1 3005 0xffff"$'\r\n'"0 8000 2fff" -t "$target"
  "$peer" take "$work/text.bin" >/dev/null 2>"$work/take.err" || fail "the text was not pasted"
  cmp "$work/block.bin" "$work/text.bin" || fail "the text pasted as another block"
  stop_offer
done

step "prose is refused with the reason"
offer_text "Hello, world"
status=0
"$peer" take "$work/none.bin" >/dev/null 2>"$work/refusal.txt" || status=$?
stop_offer
[ "$status" -eq 1 ] || fail "prose gave exit code $status where 1 was expected"
grep -q "^The clipboard's text is no block of tile codes: " "$work/refusal.txt" ||
  fail "the refusal gave no reason: $(cat "$work/refusal.txt")"
[ ! -e "$work/none.bin" ] || fail "a refused paste still wrote a block"

echo "PASS: the block travelled between two processes byte for byte"
