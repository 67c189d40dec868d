// The colour writers with eight pixels at a time: the same palette indices as ConvertPixel in
// the same elements, and the same stores, for every MCU whose chroma samples lie within
// +-FAST_CHROMA_LIMIT (where 16-bit sums cannot overflow); other MCUs, and the grey path, go
// to the writers of writers.h.
#pragma once

#include "output/writers.h"

constexpr int FAST_CHROMA_LIMIT = 275;

McuWriter WriteColour444McuFast, WriteColour422McuFast;
McuWriter WriteColour411McuFast, WriteColour411McuHalfFast;
