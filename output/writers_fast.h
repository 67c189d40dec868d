// SPDX-License-Identifier: MIT
// The colour writers with eight pixels at a time: the same palette indices as ConvertPixel in
// the same elements, and the same stores, for every MCU whose chroma samples lie within
// +-FAST_CHROMA_LIMIT (where 16-bit sums cannot overflow); other MCUs go to the stores of
// writers.h. The grey writers and the grey path of the colour writers, likewise a row at a time.
#pragma once

#include "output/writers.h"

constexpr int FAST_CHROMA_LIMIT = 275;

McuStore StoreGreyMcuFast, StoreGreyMcuHalfFast;
McuStore StoreColour444McuFast, StoreColour422McuFast;
McuStore StoreColour411McuFast, StoreColour411McuHalfFast;
