// The writers' table: the McuWriter of each ColourLayout at full and at half size. The fast
// writers (writers_fast.h) stand where there is one; each gives the same image as the writer it
// stands for, to which it hands the MCUs that it does not take itself.
#include "decoder/decoder.h"
#include "output/writers.h"
#include "output/writers_fast.h"

namespace {

constexpr McuWriter* WRITERS[4][2] = {
    // full size, half size
    {WriteGreyMcuFast, WriteGreyMcuHalfFast},            // LAYOUT_Y
    {WriteColour422McuFast, WriteColour422McuHalf},      // LAYOUT_422
    {WriteColour411McuFast, WriteColour411McuHalfFast},  // LAYOUT_411
    {WriteColour444McuFast, WriteColour444McuHalf},      // LAYOUT_444
};

}  // namespace

McuWriter* SelectMcuWriter(uint8_t layout, bool half_size) {
  // A frame is always classified before its scans; anything else takes the grey writers.
  return WRITERS[layout < 4 ? layout : int{LAYOUT_Y}][half_size ? 1 : 0];
}
