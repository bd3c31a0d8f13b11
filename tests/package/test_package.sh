#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack from a build tree (or taken as given),
# unpacked into a temporary root with dpkg-deb -x, which changes nothing on the machine, and
# checked from there: its files, the validators of its desktop entry, AppStream data and MIME
# type, lintian, the command line without a display, and the editor's window on a virtual X
# server with a fresh home.
#
#   test_package.sh <build dir> <userfiles_probe> [<package.deb>]
#
# The window and the library run as a user who cannot write the unpacked lib/mapwright/, as in an
# installed system: run as root, who may write anywhere, that is the unprivileged user 65534; run
# as anyone else, it is that user, with the program directory made read-only. Exits 77 when a
# tool it needs is not installed.
set -euo pipefail

build=${1:?usage: test_package.sh <build dir> <userfiles_probe> [<package.deb>]}
probe=${2:?usage: test_package.sh <build dir> <userfiles_probe> [<package.deb>]}
deb=${3:-}
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
user=65534

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli xmllint \
  update-mime-database Xvfb xdotool xprop setpriv od cmp; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]} (scripts/package installs them)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mapwright-package.XXXXXX")
xvfb='' pid=''
cleanup() {
  for p in $pid $xvfb; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  # The read-only program directory of a run without root.
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The unprivileged user must reach the unpacked tree and its own home.
chmod 755 "$work"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
step() { echo "== $*"; }

# ---- The package ------------------------------------------------------------------------------

if [ -z "$deb" ]; then
  step "building the package from $build"
  cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
  deb=$(ls "$work"/cpack/*.deb)
fi
echo "package: $deb"
root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
program="$usr/lib/mapwright"

step "files"
[ "$(readlink "$usr/bin/mapwright")" = "../lib/mapwright/mapwright" ] ||
  fail "bin/mapwright does not lead to ../lib/mapwright/mapwright"
[ -x "$usr/bin/mapwright" ] || fail "bin/mapwright is not an executable"
for file in lib/mapwright/tilepalette.bmp lib/mapwright/library.vt0 lib/mapwright/mapwright.png \
  share/man/man1/mapwright.1.gz share/mime/packages/mapwright.xml \
  share/doc/mapwright/copyright share/doc/mapwright/changelog.gz; do
  [ -f "$usr/$file" ] || fail "$file is missing"
done
# The manual that Help > User Manual opens, with every picture it shows.
[ -f "$usr/share/doc/mapwright/manual.html" ] ||
  fail "share/doc/mapwright/manual.html is missing (python3-markdown was not installed when the build was configured)"
for picture in $(grep -o 'src="manual/[A-Za-z0-9_-]*\.png"' "$usr/share/doc/mapwright/manual.html" |
  sed 's/^src="//; s/"$//'); do
  [ -f "$usr/share/doc/mapwright/$picture" ] || fail "the manual's $picture is missing"
done
[ "$(stat -c %s "$program/library.vt0")" -eq 23040 ] || fail "the starter library is no world file"
cmp -s "$program/library.vt0" "$build/install-assets/library.vt0" ||
  fail "the starter library is not the generator's"

# A PNG's width and height, from its header.
png_size() {
  local bytes
  read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
  set -- "${bytes[@]}"
  echo "$(($1 << 24 | $2 << 16 | $3 << 8 | $4))x$(($5 << 24 | $6 << 16 | $7 << 8 | $8))"
}
for size in 16 24 32 48 64 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/mapwright.png"
  if [ -f "$icon" ]; then
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon")"
  else
    fail "no ${size}x${size} icon"
  fi
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libc6 qt6-qpa-plugins; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends does not name $needed"
done

step "validators"
desktop=$(ls "$usr"/share/applications/*.desktop)
metainfo=$(ls "$usr"/share/metainfo/*.metainfo.xml)
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --pedantic "$metainfo" || fail "appstreamcli validate"
xmllint --noout "$usr/share/mime/packages/mapwright.xml" || fail "xmllint on the MIME type"
grep -qx 'GenericName=Level Editor' "$desktop" || fail "the desktop entry has no GenericName"
grep -qx 'Exec=mapwright %f' "$desktop" || fail "the desktop entry does not pass the file"
[ "$(basename "$desktop" .desktop)" = "$(basename "$metainfo" .metainfo.xml)" ] ||
  fail "the desktop entry and the AppStream data are named apart"
# The type the desktop entry opens is the one the MIME file declares, and the database takes it.
type=$(sed -n 's/^MimeType=\(.*\);$/\1/p' "$desktop")
grep -q "type=\"$type\"" "$usr/share/mime/packages/mapwright.xml" ||
  fail "the desktop entry opens $type, which the MIME file does not declare"
mkdir -p "$work/mime/packages"
cp "$usr/share/mime/packages/mapwright.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 ||
  { cat "$work/mime.log"; fail "update-mime-database"; }
for n in 0 1 2 3; do
  grep -q ":$type:\*\.vt$n\$" "$work/mime/globs2" || fail "*.vt$n is not $type"
done

step "lintian"
# Its note about running as root goes to the error output; the verdict is the exit status.
lintian --fail-on error "$deb" 2>/dev/null || fail "lintian"

# ---- The command line, without a display ------------------------------------------------------

# The unprivileged user may not reach this checkout (a home of mode 0700, say): what runs as that
# user, and what it reads, is copied into the work folder.
cp "$here/../e2e/lsan.supp" "$work/lsan.supp"
cp "$probe" "$work/userfiles_probe"
probe="$work/userfiles_probe"
chmod 644 "$work/lsan.supp"
chmod 755 "$probe"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$@"; }

step "command line"
help=$(headless "$usr/bin/mapwright" --help 2>&1) || help=
if [[ "$help" == *--version* ]]; then
  version=$(headless "$usr/bin/mapwright" --version) || fail "--version"
  echo "--version: $version"
  [[ "$version" == *3.0* ]] || fail "--version does not say 3.0"
else
  echo "SKIP: this build has no --version (its --help does not list it)"
fi
if [[ "$help" == *--export-png* ]]; then
  headless "$usr/bin/mapwright" --export-png "$program/library.vt0" "$work/library.png" ||
    fail "--export-png"
  [ "$(png_size "$work/library.png" 2>/dev/null)" = "2048x1440" ] ||
    fail "the exported picture is not 2048 x 1440"
  echo "--export-png without a display: $(png_size "$work/library.png")"
else
  echo "SKIP: this build has no --export-png (its --help does not list it)"
fi

# ---- The library of a user who cannot write the program directory ------------------------------

home="$work/home"
mkdir -p "$home"
if [ "$(id -u)" -eq 0 ]; then
  chown "$user:$user" "$home"
  as_user() {
    setpriv --reuid=$user --regid=$user --clear-groups \
      env -i PATH="$PATH" HOME="$home" LSAN_OPTIONS="$LSAN_OPTIONS" "$@"
  }
else
  echo "not root: the installed-system checks run as $(id -un), with the program directory read-only"
  as_user() { env -i PATH="$PATH" HOME="$home" LSAN_OPTIONS="$LSAN_OPTIONS" "$@"; }
fi
user_library="$home/.local/share/mapwright/library.vt0"
starter=$(od -An -tx1 "$program/library.vt0" | md5sum)
# The user's library is there and differs from the starter library.
saved_to_user_library() {
  [ -f "$user_library" ] && ! cmp -s "$user_library" "$program/library.vt0"
}

# Where each kind of program directory puts the library and starts the dialogs, as a table.
step "the library and the dialogs"
printf '%-12s %-44s %s\n' "program dir" "library (read from and saved to)" "dialogs start in"
writable=$("$probe" "$program")
[ "$(id -u)" -eq 0 ] || chmod a-w "$program"
read_only=$(as_user "$probe" "$program" --save) || fail "the user's library could not be saved"
for row in "writable:$writable" "read-only:$read_only"; do
  printf '%-12s %-44s %s\n' "${row%%:*}" \
    "$(sed -n 's/^library //p' <<<"${row#*:}" | sed "s|$work/||")" \
    "$(sed -n 's/^dialogs //p' <<<"${row#*:}" | sed "s|$work/||")"
done
grep -qx "library $program/library.vt0" <<<"$writable" || fail "writable: the library is not beside the program"
grep -qx "dialogs $program/" <<<"$writable" || fail "writable: the dialogs do not start beside the program"
grep -qx "library $user_library" <<<"$read_only" || fail "read-only: the library is not in the data home"
grep -qx "dialogs $home/" <<<"$read_only" || fail "read-only: the dialogs do not start at home"
grep -qx "problem " <<<"$read_only" || fail "read-only: $(sed -n 's/^problem //p' <<<"$read_only")"
[ "$(od -An -tx1 "$program/library.vt0" | md5sum)" = "$starter" ] ||
  fail "the starter library beside the program changed"
saved_to_user_library || fail "the save did not land in the user's library"
rm -rf "$home/.local"

# ---- The window, with a fresh home ------------------------------------------------------------

step "the window under Xvfb"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# Starts the installed editor as the user with these arguments: `pid` is the job, `main` its main
# window once it is shown (empty when it never came).
start_window() {
  as_user DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb "$usr/bin/mapwright" "$@" 2>"$work/stderr" &
  pid=$!
  main=
  for _ in $(seq 1 600); do
    main=$(xdotool search --onlyvisible --name '^MAPWRIGHT' 2>/dev/null | head -n 1 || true)
    [ -n "$main" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
}
start_window
if [ -z "$main" ]; then
  fail "the main window did not appear"
  cat "$work/stderr"
else
  echo "window: $(xdotool getwindowname "$main")"
  # The width and height that lead the icon's pixels.
  icon=$(xprop -id "$main" -notype -f _NET_WM_ICON 32c '=$0x$1' _NET_WM_ICON)
  [ "$icon" = "_NET_WM_ICON=256x256" ] || fail "the window has not the program's icon: $icon"
  # The editor takes its library from the policy once the main window asks it; until then it
  # loads the one beside the program, which this user cannot save to. The policy is the one part
  # of the editor that reads XDG_DATA_HOME, so the name in the binary tells that it is linked.
  if grep -q XDG_DATA_HOME "$program/mapwright"; then
    for _ in $(seq 1 100); do [ -f "$user_library" ] && break; sleep 0.1; done
    if cmp -s "$user_library" "$program/library.vt0"; then
      echo "the window's library: the starter library, copied to ${user_library#"$work"/}"
    else
      fail "the window did not copy the starter library into the data home"
    fi
    # shellcheck source=tests/package/save_library.sh
    source "$here/save_library.sh"
    if save_library_through_the_window "$main" "$pid"; then
      pid=
    else
      fail "the window's library save"
    fi
    if saved_to_user_library; then
      echo "the window's save of the library: in ${user_library#"$work"/}"
    else
      fail "the window's save did not land in the user's library"
    fi
  else
    echo "SKIP: the main window does not ask platform/TuserFilesU for its library yet"
    [ ! -e "$user_library" ] || fail "a library appeared in the data home all the same"
  fi
fi
[ "$(od -An -tx1 "$program/library.vt0" | md5sum)" = "$starter" ] ||
  fail "the starter library beside the program changed"

# ---- A game folder of the user's own, with its own palette ------------------------------------

# A 256 x 480 palette of one colour, #3a5c7e, which the starter palette has nowhere in bulk.
game_palette() {
  printf '\x42\x4d\x36\xa0\x05\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x00\x01\x00\x00'
  printf '\xe0\x01\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x00\xa0\x05\x00\x13\x0b\x00\x00'
  printf '\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x7e\x5c\x3a%.0s' $(seq 1 $((256 * 480)))
}

step "a game folder with its own palette, opened by the user"
if ! command -v import >/dev/null; then
  echo "SKIP: the game folder's window needs import (imagemagick) to read its pixels"
elif [ -z "$main" ]; then
  fail "no window to compare the game folder's with"
else
  game="$home/game"
  mkdir -p "$game"
  game_palette >"$game/TILEPALETTE.BMP"
  [ "$(id -u)" -ne 0 ] || chown -R "$user:$user" "$game" "$home"
  start_window "$game"
  # The palette view and the library's and the editor's empty cells (tile 0) show the game's
  # colour: counted in the window's histogram once it is painted.
  drawn=0
  for _ in $(seq 1 20); do
    [ -n "$main" ] || break
    drawn=$(import -window "$main" -depth 8 -format %c histogram:info:- 2>/dev/null |
      awk 'index($0, "(58,92,126)") { sub(":", "", $1); n += $1 } END { print n + 0 }')
    [ "$drawn" -gt 50000 ] && break
    sleep 0.5
  done
  if [ "$drawn" -gt 50000 ]; then
    echo "the game folder's window: $drawn pixels in the game's own colour"
  else
    fail "the window on the game folder is not drawn with its palette ($drawn pixels of it)"
    cat "$work/stderr"
  fi
  # The editor itself, not only the shell that started it as the user.
  app=$( [ -z "$main" ] || xdotool getwindowpid "$main" 2>/dev/null || true)
  for p in $app $pid; do kill "$p" 2>/dev/null || true; done
  wait "$pid" 2>/dev/null || true
  pid=
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS"
