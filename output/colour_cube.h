// SPDX-License-Identifier: MIT
// The colour cube: 6 red x 8 green x 5 blue levels in 240 palette entries, and the rule by which
// a pixel's channel values find their cell. One definition for the palette, the CubeIndexTables,
// the dither offsets and the fast writers.
#pragma once

#include <cstdint>

enum CubeChannel { CUBE_RED, CUBE_GREEN, CUBE_BLUE };

inline constexpr int CUBE_LEVELS[3] = {6, 8, 5};

// Palette entries between neighbouring levels of a channel: red outermost, blue innermost.
inline constexpr int CUBE_STRIDES[3] = {CUBE_LEVELS[CUBE_GREEN] * CUBE_LEVELS[CUBE_BLUE],
                                        CUBE_LEVELS[CUBE_BLUE], 1};

// The level whose bin holds the 8-bit channel value v, among `levels` levels of equal width.
constexpr int CubeLevelOf(int v, int levels) {
  return (levels * v) >> 8;
}

// The CubeIndexTables entry of a channel for the value v: the sum of the three entries of a
// pixel is its ColourCube index.
constexpr uint16_t CubeIndexPart(CubeChannel channel, int v) {
  return static_cast<uint16_t>(CUBE_STRIDES[channel] * CubeLevelOf(v, CUBE_LEVELS[channel]));
}

// The palette value of a level: about the middle of its bin, trunc((level + 0.5) 256 / levels
// + 0.5) in floating point.
constexpr int CubeLevelValue(int level, int levels) {
  return static_cast<int>((level + 0.5) * 256.0 / levels + 0.5);
}
