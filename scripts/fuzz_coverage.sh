#!/bin/sh
# SPDX-License-Identifier: MIT
# The fuzz corpus's line coverage: builds the fuzz targets with clang's source-based coverage (in
# build-coverage/), runs each JPEG target once over its corpus in fuzz/corpus/TARGET, and reports
# the lines, functions and branches of decoder/, output/, photo/ and truecolour/ that the corpus
# reaches, per file and in all. FUZZ_CORPUS names another folder holding a folder for each target.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CORES=$(nproc 2>/dev/null || echo 2)
BUILD=build-coverage
CORPUS=${FUZZ_CORPUS:-$ROOT/fuzz/corpus}
TARGETS="decoder parallel truecolour"
FLAGS="-fprofile-instr-generate -fcoverage-mapping"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKESTRIX_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" > /dev/null
# shellcheck disable=SC2046
cmake --build "$BUILD" -j "$CORES" $(for t in $TARGETS; do echo "--target ${t}_fuzzer"; done)

rm -rf "$BUILD/profiles"
mkdir -p "$BUILD/profiles"
objects=""
for target in $TARGETS; do
  fuzzer=$BUILD/fuzz/${target}_fuzzer
  LLVM_PROFILE_FILE="$BUILD/profiles/$target.profraw" "$fuzzer" -runs=0 "$CORPUS/$target" \
    > "$BUILD/profiles/$target.log" 2>&1
  objects="$objects -object $fuzzer"
done
llvm-profdata merge -sparse "$BUILD"/profiles/*.profraw -o "$BUILD/profiles/all.profdata"
# The first -object is given without the flag.
# shellcheck disable=SC2086
llvm-cov report ${objects# -object } -instr-profile="$BUILD/profiles/all.profdata" \
  "$ROOT/decoder" "$ROOT/output" "$ROOT/photo" "$ROOT/truecolour" | sed "s|$ROOT/||"
