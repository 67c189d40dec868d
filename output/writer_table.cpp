// SPDX-License-Identifier: MIT
// The writers' table: the store of each ColourLayout at full and at half size, and the writer
// made of it. The fast stores (writers_fast.h) stand where there is one; each gives the same
// image as the store it stands for, to which it hands the MCUs that it does not take itself.
#include "output/colour_layout.h"
#include "output/writers.h"
#include "output/writers_fast.h"

namespace {

// By ColourLayout (LAYOUT_Y, LAYOUT_422, LAYOUT_411, LAYOUT_444), then full and half size.
using StoreTable = McuStore* const[4][2];

constexpr StoreTable REFERENCE_STORES = {
    {StoreGreyMcu, StoreGreyMcuHalf},
    {StoreColour422Mcu, StoreColour422McuHalf},
    {StoreColour411Mcu, StoreColour411McuHalf},
    {StoreColour444Mcu, StoreColour444McuHalf},
};

constexpr StoreTable STORES = {
    {StoreGreyMcuFast, StoreGreyMcuHalfFast},
    {StoreColour422McuFast, StoreColour422McuHalf},
    {StoreColour411McuFast, StoreColour411McuHalfFast},
    {StoreColour444McuFast, StoreColour444McuHalf},
};

// The writers of a table's stores, in the table's order.
template <const StoreTable& Stores, int Layout>
constexpr McuWriter* LAYOUT_WRITERS[2] = {
    WriteStoredMcu<Stores[Layout][0], static_cast<uint8_t>(Layout), false>,
    WriteStoredMcu<Stores[Layout][1], static_cast<uint8_t>(Layout), true>};

template <const StoreTable& Stores>
constexpr McuWriter* const* TABLE_WRITERS[4] = {
    LAYOUT_WRITERS<Stores, 0>, LAYOUT_WRITERS<Stores, 1>, LAYOUT_WRITERS<Stores, 2>,
    LAYOUT_WRITERS<Stores, 3>};

// A frame is always classified before its scans; anything else takes the grey writers.
int Row(uint8_t layout) {
  return layout < 4 ? layout : int{LAYOUT_Y};
}

}  // namespace

McuWriter* SelectMcuWriter(uint8_t layout, bool half_size) {
  return TABLE_WRITERS<STORES>[Row(layout)][half_size ? 1 : 0];
}

McuStore* SelectMcuStore(uint8_t layout, bool half_size) {
  return STORES[Row(layout)][half_size ? 1 : 0];
}

McuWriter* SelectReferenceMcuWriter(uint8_t layout, bool half_size) {
  return TABLE_WRITERS<REFERENCE_STORES>[Row(layout)][half_size ? 1 : 0];
}
