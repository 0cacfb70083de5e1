#!/bin/bash
# Checks the include graph, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors) and runs every test, then
# the threaded tests again under ThreadSanitizer. QV_JOBS sets the number of
# parallel jobs (all processors by default).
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
