#!/usr/bin/env bash
# Runs a test program in the X11 platform on a virtual X server of its own, so that a test of
# the real window meets a real window system as well as the offscreen one.
#
#   xvfb_test.sh <test program> [arguments...]
#
# Exits 77 when xvfb-run is not installed.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: xvfb_test.sh <test program> [arguments...]"; exit 2; }
if ! command -v xvfb-run >/dev/null; then
  echo "SKIP: xvfb-run is not installed"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
# A sanitised build checks for leaks at exit; the system libraries' own are not ours.
export LSAN_OPTIONS="suppressions=$here/e2e/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1920x1200x24" "$@"
