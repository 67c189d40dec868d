#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds Kestrix and shows the bundled sample picture: in the viewer when there is a display,
# else through the command-line decoder.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cmake --build build -j "$JOBS" --target kestrix
  exec build/kestrix samples/sample.jpg
fi
cmake --build build -j "$JOBS" --target kestrix-decode

mkdir -p out
build/kestrix-decode samples/sample.jpg
build/kestrix-decode samples/sample.jpg out/sample.bmp
echo "Decoded samples/sample.jpg to out/sample.bmp"
