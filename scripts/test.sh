#!/bin/bash
# Every test, in this order (the first failure ends the run):
#   1. the Debian packages of both lists (scripts/deps.sh --tests);
#   2. the include graph of the folders (scripts/check_includes.sh);
#   3. everything built with AddressSanitizer and UndefinedBehaviorSanitizer
#      in build/asan (warnings are errors), the format check, and the whole
#      suite run there;
#   4. the threaded tests built with ThreadSanitizer in build/tsan and run
#      there;
#   5. the release tree build/release that scripts/run.sh uses
#      (scripts/release_build.sh: RelWithDebInfo) built whole and the whole
#      suite run there, so that a test that depends on the build's speed
#      fails here too.
# QV_JOBS sets the number of parallel jobs (all processors by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" --tests
"$top/scripts/check_includes.sh" "$top"
jobs=${QV_JOBS:-$(nproc)}

build="$top/build/asan"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON > /dev/null
cmake --build "$build" -j"$jobs"
cmake --build "$build" --target format-check
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300

tsan="$top/build/tsan"
cmake -S "$top" -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DQV_TSAN=ON > /dev/null
cmake --build "$tsan" -j"$jobs" --target tsan_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$tsan" --output-on-failure -j"$jobs" --timeout 300 -L tsan

QV_JOBS=$jobs "$top/scripts/release_build.sh" --tests
ctest --test-dir "$top/build/release" --output-on-failure -j"$jobs" --timeout 300
