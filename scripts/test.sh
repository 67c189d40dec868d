#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds Kestrix and runs every test, checks the programs for the One Definition Rule with
# link-time optimisation, then builds and checks the Debian package, and runs the
# same tests with the sanitizers, the tests of the parallel decode with ThreadSanitizer, and a
# bounded run of the fuzzer.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$JOBS"
TESTDATA=$(sed -n 's/^KESTRIX_TESTDATA_DIR:PATH=//p' build/CMakeCache.txt)
if [ ! -d "$TESTDATA" ]; then
  echo "test.sh: no third-party JPEG files in $TESTDATA: the tests that compare with them are" \
    "skipped (each says so), the rest runs"
fi
ctest --test-dir build --output-on-failure --no-tests=error -j "$JOBS"
scripts/odr.sh

# The Debian package: lintian, installing it, and the installed programs and manual pages.
scripts/check-package.sh

# The same tests with the sanitizers, the parallel ones with ThreadSanitizer, then a bounded run
# of the fuzzer.
scripts/sanitize.sh
scripts/tsan.sh
scripts/fuzz.sh
