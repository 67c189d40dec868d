// Decoding of one 8x8 block: DC prediction, AC coefficients, dequantisation and reconstruction.
#pragma once

// Fills the block at current_block for frame component f, with the Huffman tables of scan
// component s, and moves current_block on by one block.
void DecodeBlock(int f, int s);
