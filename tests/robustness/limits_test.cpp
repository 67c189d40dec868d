// SPDX-License-Identifier: MIT
// Frames at and beyond the limits of the design: huge and empty sizes, sampling factors of 0 and
// 15, too many components and table numbers beyond the four of each kind. Each is refused with a
// message or decoded, and the decoder keeps no more than its small working blocks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "decoder/decoder_state.h"
#include "fuzz/decode_check.h"
#include "platform/core/memory.h"
#include "tests/support/decode_helpers.h"
#include "tests/support/jpeg_writer.h"

namespace {

// Builds small JPEG streams in memory whose headers sit at or past a limit, decodes each through
// the fuzzer's check and compares how it ended with one expected string. Limits() holds the table,
// one row per case, and the test at the end walks it. The builders before it differ in what they
// vary: the frame's size and sampling, its component count, or its table numbers. Rows that expect
// a picture take their bytes from FlatPicture, while the local builders serve the rows that end in
// a message.
const FrameComponent Y{1, 1, 1, 0};
const FrameComponent CB{2, 1, 1, 0};
const FrameComponent CR{3, 1, 1, 0};

// Tables, a frame and a scan of its components, a few flat blocks and EOI.
Bytes Frame(uint16_t width, uint16_t height, std::initializer_list<FrameComponent> components) {
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 1).StandardDht().Sof0(width, height, components);
  // A lone component is scanned under its own identifier. Otherwise the scan names 1, 2 and 3, so
  // a frame of several components must have exactly those three identifiers.
  if (components.size() == 1) {
    jpeg.Sos({{components.begin()->id, 0, 0}});
  } else {
    jpeg.Sos({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  }
  // One predictor can serve blocks of different components because every DC value is 0, which
  // makes each coded difference 0 as well.
  int16_t predictor = 0;
  // Eight blocks fill a 16x16 grey frame, which needs four, but not a 32767 x 32767 one, which
  // needs 4096 x 4096. That row must therefore get past the size check and run out of data.
  for (int b = 0; b < 8; ++b) jpeg.Block(0x00, 0x10, DcOnly(0), &predictor);
  return jpeg.FlushBits().Eoi().bytes();
}

// A frame with a component count byte of `count` and that many components.
Bytes ManyComponents(uint8_t count) {
  // Sample precision 8, then height 16 and width 16 as two-byte big-endian numbers, then the count
  // byte.
  Bytes payload{8, 0, 16, 0, 16, count};
  // The counter is an int, so a count of 255 ends the loop, and the last identifier, 255, still
  // fits its byte.
  for (int c = 0; c < count; ++c) {
    payload.push_back(static_cast<uint8_t>(c + 1));
    payload.push_back(0x11);  // sampling 1x1
    payload.push_back(0);     // quantisation table 0
  }
  // No scan follows the frame, so the refusal must come from the frame header itself.
  return JpegWriter().Soi().DqtFlat(0, 1).StandardDht().Segment(0xC0, payload).Eoi().bytes();
}

// The callback writes the tables between SOI and the frame. A bad number can thus be placed in a
// table definition, in the frame through quant, or in the scan's selectors, with the rest left
// valid.
Bytes WithTables(const std::function<void(JpegWriter&)>& tables, const ScanSelector& scan,
                 uint8_t quant = 0) {
  JpegWriter jpeg;
  jpeg.Soi();
  tables(jpeg);
  jpeg.Sof0(16, 16, {{1, 1, 1, quant}}).Sos({scan});
  return jpeg.Raw({0x00, 0x00}).Eoi().bytes();
}

void StandardTables(JpegWriter& jpeg) {
  jpeg.DqtFlat(0, 1).StandardDht();
}

struct Limit {
  const char* what;
  Bytes bytes;
  uint8_t size_mode;
  const char* outcome;  // the message, or "picture WxH"
};

// Neighbouring rows pin both sides of a limit: 32768 columns are refused at full size, yet at half
// size give 16384x4, and 32767 columns pass at full size. In the Huffman rows the byte's high half
// is the class and the low half the number, so 0x14 is AC table 4 and 0x20 is class 2.
std::vector<Limit> Limits() {
  return {
      {"65535 x 65535 grey", Frame(65535, 65535, {Y}), SIZE_FULL, "out of memory...\n"},
      {"65535 x 65535 grey at half size", Frame(65535, 65535, {Y}), SIZE_HALF,
       "out of memory...\n"},
      {"65535 x 65535 2x2 colour", Frame(65535, 65535, {{1, 2, 2, 0}, CB, CR}), SIZE_FULL,
       "out of memory...\n"},
      {"32768 columns", Frame(32768, 8, {Y}), SIZE_FULL, "out of memory...\n"},
      {"32768 columns at half size", FlatPicture(32768, 8, {Y}), SIZE_HALF, "picture 16384x4"},
      {"32767 columns", FlatPicture(32767, 8, {Y}), SIZE_FULL, "picture 32767x8"},
      {"32767 lines in colour", FlatPicture(8, 32767, {Y, CB, CR}), SIZE_FULL, "picture 8x32767"},
      {"32767 x 32767 with data for a few blocks only, at half size", Frame(32767, 32767, {Y}),
       SIZE_HALF, "Unexpected EOF input.jpg...\n"},
      {"0 lines", Frame(16, 0, {Y}), SIZE_FULL, "input.jpg has no picture...\n"},
      {"0 samples per line", Frame(0, 16, {Y, CB, CR}), SIZE_FULL, "input.jpg has no picture...\n"},
      {"horizontal sampling factor 0", Frame(16, 16, {{1, 0, 1, 0}}), SIZE_FULL,
       "input.jpg has a funny video format...\n"},
      {"vertical sampling factor 0 in colour", Frame(16, 16, {Y, {2, 1, 0, 0}, CR}), SIZE_FULL,
       "input.jpg has a funny video format...\n"},
      {"sampling factors 15 x 15, grey", FlatPicture(256, 256, {{1, 15, 15, 0}}), SIZE_FULL,
       "picture 256x256"},
      {"sampling factors 15 x 15 for every colour component",
       FlatPicture(128, 128, {{1, 15, 15, 0}, {2, 15, 15, 0}, {3, 15, 15, 0}}), SIZE_HALF,
       "picture 64x64"},
      {"sampling factors 15 x 15 for luma only", Frame(16, 16, {{1, 15, 15, 0}, CB, CR}), SIZE_FULL,
       "input.jpg has a funny video format...\n"},
      {"4 components", ManyComponents(4), SIZE_FULL, "input.jpg has a funny video format...\n"},
      {"5 components", ManyComponents(5), SIZE_FULL, "input.jpg has a funny video format...\n"},
      {"255 components", ManyComponents(255), SIZE_FULL, "input.jpg has a funny video format...\n"},
      {"quantisation table 4",
       WithTables([](JpegWriter& j) { j.DqtFlat(4, 1).StandardDht(); }, {1, 0, 0}), SIZE_FULL,
       "input.jpg has a funny table number...\n"},
      {"DC Huffman table 4",
       WithTables([](JpegWriter& j) { j.DqtFlat(0, 1).Dht(0x04, StandardLuminanceDc()); },
                  {1, 0, 0}),
       SIZE_FULL, "input.jpg has a funny table number...\n"},
      {"AC Huffman table 4",
       WithTables([](JpegWriter& j) { j.DqtFlat(0, 1).Dht(0x14, StandardLuminanceAc()); },
                  {1, 0, 0}),
       SIZE_FULL, "input.jpg has a funny table number...\n"},
      {"Huffman table class 2",
       WithTables([](JpegWriter& j) { j.DqtFlat(0, 1).Dht(0x20, StandardLuminanceAc()); },
                  {1, 0, 0}),
       SIZE_FULL, "input.jpg has a funny table number...\n"},
      {"frame quantisation selector 4", WithTables(StandardTables, {1, 0, 0}, 4), SIZE_FULL,
       "input.jpg has a funny table number...\n"},
      {"scan DC selector 4", WithTables(StandardTables, {1, 4, 0}), SIZE_FULL,
       "input.jpg has a funny table number...\n"},
      {"scan AC selector 15", WithTables(StandardTables, {1, 0, 15}), SIZE_FULL,
       "input.jpg has a funny table number...\n"},
  };
}

TEST(Limits, EachFrameIsRefusedWithAMessageOrDecoded) {
  for (const Limit& limit : Limits()) {
    CheckedOutcome outcome =
        CheckedDecode(limit.bytes.data(), limit.bytes.size(), 0, limit.size_mode);
    // These are EXPECT checks, so one failing row does not hide the results of the rows after it.
    EXPECT_EQ(outcome.fault, "") << limit.what;
    // Message and picture size are folded into one string, so a row that decodes when it should be
    // refused fails with the size it gave.
    std::string ended = outcome.message;
    if (outcome.picture) {
      ended = "picture " + std::to_string(outcome.width) + "x" + std::to_string(outcome.height);
    }
    EXPECT_EQ(ended, limit.outcome) << limit.what;
    // The picture is freed, and the decoder keeps nothing of its own.
    EXPECT_EQ(BytesInUse(), 0u) << limit.what;
  }
}

}  // namespace
