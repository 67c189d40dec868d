// SPDX-License-Identifier: MIT
// The coefficients of a run of MCUs, kept from the pass that decodes them to the pass that
// writes them, so that a symbol is Huffman-decoded once. For every MCU: the bits it took, the DC
// predictors after it, and for every block of the MCU plan whose coefficients are stored,
// whether it has AC coefficients, its DC and the non-zero AC coefficients that its reconstruction
// reads, packed. The DC values are those of the run's own predictors, which the later pass
// corrects by the true predictors where the run began.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/decoder_state.h"
#include "decoder/fast/mcu_plan.h"

struct CoefficientStore {
  uint8_t* bytes;
  size_t capacity;
  size_t used;      // bytes written
  uint32_t mcus;    // MCUs written
  size_t last_mcu;  // where the last MCU written begins
};

// An MCU read back: the bits it took and the DC predictors after it, as the run had them.
struct StoredMcu {
  uint32_t bits;
  int16_t dc_predictor[MAX_COMPONENTS];
};

// The most bytes that one MCU of the plan takes in a store.
size_t MostStoredMcuBytes(const McuPlan& plan);

// Appends the MCU whose coefficients the decode left where the plan puts them (the plan's
// stored blocks must be unreconstructed), with the DC predictors after it. False, with nothing
// appended, where it might not fit.
bool StoreMcu(CoefficientStore* store, const McuPlan& plan,
              const int16_t dc_predictor[MAX_COMPONENTS]);
// Notes the bits that the last MCU stored took, once the point after it is known.
void NoteStoredMcuBits(CoefficientStore* store, uint32_t bits);

// Reads the MCU at `*at` back into the plan's blocks, with `dc_offset[c]` added (in 16 bits, as
// the DC prediction adds) to the DC of every block of frame component c, reconstructs the blocks
// that the plan reconstructs, as the decode would have, and moves `*at` to the next MCU.
StoredMcu ReplayMcu(const CoefficientStore& store, size_t* at, const McuPlan& plan,
                    const int16_t dc_offset[MAX_COMPONENTS]);
