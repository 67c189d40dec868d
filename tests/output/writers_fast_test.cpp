// SPDX-License-Identifier: MIT
// The fast colour writers against the writers they stand for: the same image bytes, the same
// blocks afterwards and the same output position, for MCUs of samples in every range (chroma
// within the fast limit and beyond it), over a whole small picture.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "output/writers_fast.h"
#include "tests/support/writer_fixture.h"

namespace {

// A layout and size, in colour or in grey output, with the writer that the decoder uses and the
// one it stands for.
struct Pair {
  std::string name;
  McuWriter* fast;
  McuWriter* reference;
  uint8_t layout;
  bool half_size;
  bool grey_output;
  int blocks;
};

// Every layout and size, in colour and in grey output (a one-component frame only in grey).
std::vector<Pair> Pairs() {
  std::vector<Pair> pairs;
  for (uint8_t layout : {LAYOUT_Y, LAYOUT_422, LAYOUT_411, LAYOUT_444}) {
    for (bool half_size : {false, true}) {
      for (bool grey : {true, false}) {
        if (layout == LAYOUT_Y && !grey) continue;
        pairs.push_back({std::string(LAYOUT_NAMES[layout]) + (half_size ? " half" : " full") +
                             (grey ? " grey" : ""),
                         SelectMcuWriter(layout, half_size),
                         SelectReferenceMcuWriter(layout, half_size), layout, half_size, grey,
                         layout == LAYOUT_Y ? 1 : LumaBlockCount(layout) + 2});
      }
    }
  }
  return pairs;
}

// Writes a whole 37 x 29 picture MCU by MCU with one writer; returns the image bytes and every
// MCU's blocks after the writer call.
std::vector<uint8_t> WritePicture(const Pair& pair, McuWriter* writer, int range,
                                  std::vector<int16_t>* blocks_after) {
  Image image = StartPicture(37, 29, pair.layout, pair.half_size, pair.grey_output);
  std::mt19937 random(static_cast<unsigned>(range));
  std::vector<int16_t> blocks(64 * static_cast<size_t>(pair.blocks));
  while (!decoder.output.picture_done) {
    for (int16_t& v : blocks) {
      v = static_cast<int16_t>(static_cast<int>(random() % (2 * range + 1)) - range);
    }
    writer(&decoder.output, blocks.data());
    blocks_after->insert(blocks_after->end(), blocks.begin(), blocks.end());
  }
  return image.Block();
}

TEST(FastWriters, EqualTheReferenceWriters) {
  for (const Pair& pair : Pairs()) {
    // Within the nominal range, around the fast limit, and anywhere in 16 bits.
    for (int range : {128, 200, FAST_CHROMA_LIMIT, FAST_CHROMA_LIMIT + 1, 400, 32767}) {
      std::vector<int16_t> fast_blocks, reference_blocks;
      std::vector<uint8_t> fast = WritePicture(pair, pair.fast, range, &fast_blocks);
      std::vector<uint8_t> reference = WritePicture(pair, pair.reference, range, &reference_blocks);
      EXPECT_EQ(fast, reference) << pair.name << ", samples within " << range;
      EXPECT_EQ(fast_blocks, reference_blocks) << pair.name << ", samples within " << range;
    }
  }
}

}  // namespace
