// The colour writers with eight pixels at a time: the same palette indices as ConvertPixel in
// the same elements, and the same stores, for every MCU whose chroma samples lie within
// +-FAST_CHROMA_LIMIT (where 16-bit sums cannot overflow); other MCUs go to the writers of
// writers.h. The grey writers and the grey path of the colour writers, likewise a row at a time.
#pragma once

#include "output/writers.h"

constexpr int FAST_CHROMA_LIMIT = 275;

McuWriter WriteGreyMcuFast, WriteGreyMcuHalfFast;
McuWriter WriteColour444McuFast, WriteColour422McuFast;
McuWriter WriteColour411McuFast, WriteColour411McuHalfFast;
