# Shared by the end-to-end scripts: a folder of their own for the program and its settings,
# error reports with the editor's own output, and the ending of what they started.
#
#   source common.sh; e2e_folders <path of the built mapwright> <name of the run>
#
# sets `work` (removed at exit), `program` (the program directory, with the program and a
# palette), `config` (for XDG_CONFIG_HOME) and `current` (the current folder to start in). The
# editor's process id goes in `pid`, other processes to end at exit in `e2e_background`.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A sanitised build checks for leaks at exit; the system libraries' own are not the editor's.
export LSAN_OPTIONS="suppressions=$e2e_here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

pid=
e2e_background=()
work=

e2e_cleanup() {
  local p
  for p in "$pid" "${e2e_background[@]}"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
      kill "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
  done
  [ -z "$work" ] || rm -rf "$work"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*"
  if [ -s "$work/stderr" ]; then
    echo "--- the editor's error output:"
    cat "$work/stderr"
  fi
  exit 1
}

# A 256 x 480 bitmap of one grey, for a build that has not placed the palette yet.
write_grey_palette() {
  le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
  le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
  local pixels=$((256 * 480 * 3))
  {
    printf 'BM'
    printf '%b' "$(le32 $((54 + pixels)))$(le32 0)$(le32 54)"
    printf '%b' "$(le32 40)$(le32 256)$(le32 480)$(le16 1)$(le16 24)$(le32 0)$(le32 "$pixels")"
    printf '%b' "$(le32 2835)$(le32 2835)$(le32 0)$(le32 0)"
    head -c "$pixels" /dev/zero | tr '\0' '\200'
  } >"$1"
}

e2e_folders() {
  local built=$1
  work=$(mktemp -d "${TMPDIR:-/tmp}/mapwright-$2.XXXXXX")
  program="$work/program"
  config="$work/config"
  current="$work/current"
  mkdir -p "$program" "$config" "$current"
  cp "$built" "$program/mapwright"
  if [ -f "$(dirname "$built")/tilepalette.bmp" ]; then
    cp "$(dirname "$built")/tilepalette.bmp" "$program/"
  else
    echo "(no palette beside $built; using a plain grey one)"
    write_grey_palette "$program/tilepalette.bmp"
  fi
}
