// SPDX-License-Identifier: MIT
// The output size asked of a decode, and the automatic rule that settles it.
#pragma once

#include <cstdint>

// Output size asked of a decode; any value with the top bit set asks for the automatic choice.
enum SizeMode : uint8_t { SIZE_FULL = 0, SIZE_HALF = 1, SIZE_AUTO = 255 };

constexpr bool IsAutomaticSize(uint8_t size_mode) {
  return (size_mode & 0x80) != 0;
}

// The automatic choice, for the 1.1 decoder and the true-colour one alike: half size for frames
// wider than 1100 or higher than 900 pixels.
constexpr bool AutoSizeIsHalf(uint32_t frame_width, uint32_t frame_height) {
  return frame_width > 1100 || frame_height > 900;
}
