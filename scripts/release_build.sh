#!/bin/bash
# The release tree build/release (RelWithDebInfo), shared by the main
# command (scripts/run.sh) and the test command (scripts/test.sh) so that
# neither reconfigures it for the other. --tests turns the tests on (the
# test command; their packages are the test list's); without it a new tree
# is configured without the tests and a tree configured before is left as
# it is. Builds the targets given (everything when none); QV_JOBS sets the
# number of parallel jobs (all processors by default).
#
#   scripts/release_build.sh [--tests] [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/release"
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--tests" ]; then
    config+=(-DQV_BUILD_TESTS=ON)
    shift
elif [ ! -f "$build/CMakeCache.txt" ]; then
    config+=(-DQV_BUILD_TESTS=OFF)
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake -S "$top" -B "$build" "${config[@]}" > /dev/null
cmake --build "$build" -j"${QV_JOBS:-$(nproc)}" "${targets[@]}"
