// SPDX-License-Identifier: MIT
// The plan of an MCU for the fast entropy decoder: for every block of the MCU, in scan order, its
// Huffman slots and frame component, where its coefficients go, and whether its samples are made.
// Made once per scan (or restart interval) from the scan's state; read-only while MCUs are
// decoded.
#pragma once

#include <array>
#include <cstdint>

#include "decoder/decoder_state.h"
#include "decoder/fast/lookup_entries.h"

// Entry k + 1: the entry of a block where the coefficient of zigzag position k goes (entry 0 is
// not used), so that the position after a coefficient indexes the map.
using ZigzagMap = std::array<uint8_t, 65>;

// One Huffman slot as the fast path reads it: its lookup, for an AC slot its pairs, and its
// table for the codes longer than the lookup's bits.
struct SlotLookup {
  const LookupEntry* entries;
  const PairEntry* pairs;  // null for a DC slot
  const HuffmanTable* table;
};

struct BlockPlan {
  int16_t* block;           // the block in the MCU's blocks, or scratch when nothing reads it
  const uint8_t* places;    // a ZigzagMap: entries that no writer reads share one place
  uint8_t frame_index;      // the DC predictor, decode_enabled
  SlotLookup dc, ac;        // the block's Huffman slots
  const QuantTable* quant;  // its component's quantisation table
  uint8_t reconstruct;      // 1: samples are made (decode_enabled)
  uint8_t clear;            // 1: the coefficients are stored, so the block starts cleared
  uint8_t half_size;
};

constexpr int MAX_PLANNED_BLOCKS = 16;

struct McuPlan {
  int blocks;
  BlockPlan block[MAX_PLANNED_BLOCKS];
};

// Plans the MCU of the current scan, with its blocks at `blocks` (64 values each, in scan
// order) and `scratch` (64 values) for the blocks whose coefficients nothing reads. Only what a
// writer reads is stored: in grey output only the luma blocks, at half size only the corner.
void PlanMcu(const Decode& decoder, McuPlan* plan, int16_t* blocks, int16_t* scratch);
// The same MCU with every block's coefficients dropped into `scratch` and nothing
// reconstructed: for decoding MCUs only for the bits they take and their DC differences.
void PlanMcuWithoutStores(const Decode& decoder, McuPlan* plan, int16_t* scratch);
// The plan of PlanMcu with nothing reconstructed: for keeping the coefficients for later.
void PlanMcuWithoutReconstruction(const Decode& decoder, McuPlan* plan, int16_t* blocks,
                                  int16_t* scratch);
