// The writers' table: the McuWriter of each ColourLayout at full and at half size. The fast
// writers (writers_fast.h) stand where there is one; each gives the same image as the writer it
// stands for, to which it hands the MCUs that it does not take itself.
#include "decoder/decoder.h"
#include "output/writers.h"
#include "output/writers_fast.h"

namespace {

struct Writer {
  McuWriter* write;
  McuStore* store;
};

constexpr Writer WRITERS[4][2] = {
    // full size, half size
    // LAYOUT_Y
    {{WriteGreyMcuFast, StoreGreyMcuFast}, {WriteGreyMcuHalfFast, StoreGreyMcuHalfFast}},
    // LAYOUT_422
    {{WriteColour422McuFast, StoreColour422McuFast},
     {WriteColour422McuHalf, StoreColour422McuHalf}},
    // LAYOUT_411
    {{WriteColour411McuFast, StoreColour411McuFast},
     {WriteColour411McuHalfFast, StoreColour411McuHalfFast}},
    // LAYOUT_444
    {{WriteColour444McuFast, StoreColour444McuFast},
     {WriteColour444McuHalf, StoreColour444McuHalf}},
};

// A frame is always classified before its scans; anything else takes the grey writers.
const Writer& WriterOf(uint8_t layout, bool half_size) {
  return WRITERS[layout < 4 ? layout : int{LAYOUT_Y}][half_size ? 1 : 0];
}

}  // namespace

McuWriter* SelectMcuWriter(uint8_t layout, bool half_size) {
  return WriterOf(layout, half_size).write;
}

McuStore* SelectMcuStore(uint8_t layout, bool half_size) {
  return WriterOf(layout, half_size).store;
}
