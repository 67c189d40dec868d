#!/bin/sh
# Builds Kestrix and shows the bundled sample picture.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$JOBS" --target kestrix-decode

mkdir -p out
build/kestrix-decode samples/sample.jpg
build/kestrix-decode samples/sample.jpg out/sample.bmp
echo "Decoded samples/sample.jpg to out/sample.bmp"
