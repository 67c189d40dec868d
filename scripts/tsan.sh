#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the tests of the parallel decode, of the true-colour stripes and of the viewer's
# read-ahead with ThreadSanitizer (clang++, every report fatal) in its own build folder and runs
# them there.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKESTRIX_TSAN=ON
cmake --build build-tsan -j "$JOBS" --target parallel_tests parallel_shell_tests platform_core_tests \
  truecolour_stripes_tests read_ahead_tests
TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$JOBS" -L parallel
