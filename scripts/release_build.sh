#!/bin/bash
# The release tree build/release, configured the one way both the main
# command (scripts/run.sh) and the test command (scripts/test.sh) use it,
# so that neither reconfigures it for the other: RelWithDebInfo with the
# tests. Builds the targets given (everything when none); QV_JOBS sets the
# number of parallel jobs (all processors by default).
#
#   scripts/release_build.sh [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/release"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=ON > /dev/null
cmake --build "$build" -j"${QV_JOBS:-$(nproc)}" "${targets[@]}"
