// Decoding of one 8x8 block: DC prediction, AC coefficients, dequantisation and reconstruction.
#pragma once

#include <cstdint>

// Fills the block at current_block for frame component f, with the Huffman tables of scan
// component s, and moves current_block on by one block.
void DecodeBlock(int f, int s);

struct QuantTable;
// The block's samples from its quantised coefficients: the DC-only fill, or dequantisation and
// the transform of the output size.
void ReconstructBlock(int16_t* block, const QuantTable& q, bool any_ac, bool half_size);
// ReconstructBlock at half size of one to four blocks with AC coefficients, transformed
// together.
void ReconstructHalfSizeBlocks(int16_t* const* blocks, const QuantTable* const* quant, int count);
