// SPDX-License-Identifier: MIT
// Decoding of one 8x8 block: DC prediction, AC coefficients, dequantisation and reconstruction.
#pragma once

#include <cstdint>

#include "decoder/huffman.h"

struct Decode;

// The rules by which symbols and bits make a block's coefficients, for the decoder below, the
// fast path (fast/fast_blocks.h) and its lookup tables alike.

// The DC difference of a size category and its bits (none for size 0).
constexpr int16_t DcDifference(uint16_t bits, int size) {
  return size != 0 ? ExtendSign(bits, static_cast<uint8_t>(size)) : int16_t{0};
}

// The component's DC value after a difference: the predictor plus the difference, in 16 bits.
constexpr int16_t PredictDc(int16_t predictor, int16_t difference) {
  return static_cast<int16_t>(predictor + difference);
}

// An AC symbol (run << 4) | size: a coefficient of `size` bits after `run` zeros; of size 0, the
// symbol 0xF0 stands for sixteen zeros and every other one ends the block.
constexpr int AcSize(uint8_t rs) {
  return rs & 15;
}

// How far the symbol moves the zigzag position: past the run and the coefficient, past sixteen
// zeros, or (ending the block) to 64 or beyond from any position.
constexpr unsigned AcStep(uint8_t rs) {
  if (AcSize(rs) != 0) return (rs >> 4) + 1u;
  return rs == 0xF0 ? 16u : 64u;
}

// Fills the block at current_block for frame component f, with the Huffman tables of scan
// component s, and moves current_block on by one block.
void DecodeBlock(Decode& decoder, int f, int s);

struct QuantTable;
// The block's samples from its quantised coefficients: the DC-only fill, or dequantisation and
// the transform of the output size.
void ReconstructBlock(int16_t* block, const QuantTable& q, bool any_ac, bool half_size);
// ReconstructBlock at half size of one to four blocks with AC coefficients, transformed
// together.
void ReconstructHalfSizeBlocks(int16_t* const* blocks, const QuantTable* const* quant, int count);
