// SPDX-License-Identifier: MIT
// The frame's classification by its component count and block counts, which chooses the writer
// of its MCUs, and the caption's names of the layouts.
#pragma once

#include <cstdint>

enum ColourLayout : uint8_t {
  LAYOUT_Y = 0,
  LAYOUT_422 = 1,
  LAYOUT_411 = 2,
  LAYOUT_444 = 3,
  LAYOUT_NONE = 0xFF,
};

// Caption names of the first four layouts, three characters each.
inline constexpr char LAYOUT_NAMES[4][4] = {" Y ", "422", "411", "444"};

// The luma blocks of one MCU of a layout: the first component's block count.
constexpr int LumaBlockCount(uint8_t layout) {
  return layout == LAYOUT_411 ? 4 : layout == LAYOUT_422 ? 2 : 1;
}
