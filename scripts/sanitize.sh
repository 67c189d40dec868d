#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds Kestrix with AddressSanitizer and UndefinedBehaviorSanitizer (clang++, every report
# fatal) in its own build folder and runs every test there, the parallel decode's among them;
# the exactness records with the parallel decode forced (label "threads") are left to the
# release build, which runs them on every thread count.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKESTRIX_SANITIZE=ON
cmake --build build-asan -j "$JOBS"
# The X keyboard library that Qt loads hands strndup a buffer without a terminating zero, which
# the sanitizer's strndup check reports as an overflow; Kestrix itself does not use strndup.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_strndup=0 \
LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE threads
