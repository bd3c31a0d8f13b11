#!/usr/bin/env bash
# Checks that scripts/bench runs every benchmark bench/CMakeLists.txt builds (the window's and the
# start-up's child programs aside), and that the way it asks a build folder for a target finds the
# first, a middle and the last target of the folder's list and no target that is not there.
#
#   bench_script.sh <a configured build folder>
set -uo pipefail

build=${1:?usage: bench_script.sh <a configured build folder>}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*"; exit 1; }

mapfile -t built < <(sed -n 's/^ *add_executable(\(bench_[a-z_0-9]*\) .*/\1/p' \
  "$source_dir/bench/CMakeLists.txt" | grep -v '_child$' | sort -u)
[ "${#built[@]}" -ge 5 ] || fail "bench/CMakeLists.txt builds ${#built[@]} benchmarks"
for bench in "${built[@]}"; do
  grep -qw -- "$bench" "$source_dir/scripts/bench" || fail "scripts/bench does not run $bench"
done

set -e
source "$source_dir/scripts/lib/setup.sh"
set +e
mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*\).*/\1/p')
[ "${#targets[@]}" -ge 10 ] || fail "the build folder lists ${#targets[@]} targets"
for target in "${targets[0]}" "${targets[${#targets[@]} / 2]}" "${targets[-1]}"; do
  has_build_target "$build" "$target" || fail "has_build_target does not find $target"
done
! has_build_target "$build" no_such_target_here || fail "has_build_target finds a missing target"
echo "scripts/bench runs ${#built[@]} benchmarks; targets found in a list of ${#targets[@]}"
