#!/bin/sh
# SPDX-License-Identifier: MIT
# The two programs built with link-time optimisation, which sees every type of every object at
# once: two different types of one name, or one declaration seen two ways, in one program (the
# One Definition Rule broken: undefined behaviour) fail the build.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 2)
FLAGS="-flto=auto -Werror=odr -Werror=lto-type-mismatch"

cmake -S . -B build-odr -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS"
cmake --build build-odr -j "$JOBS" --target kestrix kestrix-decode
echo "kestrix and kestrix-decode: one definition of each type"
