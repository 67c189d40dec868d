// SPDX-License-Identifier: MIT
// DecodeJpegFile and the marker grammar: which markers are read, skipped, ignored or rejected on
// each side of the frame header, and how a decode ends.
#include <gtest/gtest.h>

#include "decoder/decoder_state.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/core/progress.h"
#include "tests/support/decode_helpers.h"

namespace {

// Runs whole decodes of small built files and checks that each ends in a picture or in one exact
// message. Most files come from GreyPicture, one valid 8x8 picture with extra bytes put before its
// tables or after its frame header, so the inserted bytes alone decide the outcome. DecodeBytes
// presents its input as test.jpg, the name the messages quote, and the shared decoder's ErrorText
// holds the message afterwards. The remaining tests cover truncation, a stop request, paths that
// cannot be opened and the freeing of memory.
const char EOF_MESSAGE[] = "Unexpected EOF test.jpg...\n";

// The code is given as the message prints it: lower-case hex padded with a space to two places, so
// 0xC8 is "c8" and 0x01 is " 1".
std::string Stray(const char* code) {
  return std::string("test.jpg: Marker ") + code + " shouldn't be here!\n";
}

// An 8x8 grey picture with `before` inserted ahead of its tables and `after` between the frame
// header and the scan.
Bytes GreyPicture(const Bytes& before = {}, const Bytes& after = {}, bool with_eoi = true) {
  JpegWriter jpeg;
  // The order matters: `before` follows SOI but precedes the frame header, while `after` follows
  // the frame header but precedes SOS. The same marker can therefore be tried on both sides.
  jpeg.Soi().Raw(before).DqtFlat(0, 1).StandardDht().Sof0(8, 8, {{1, 1, 1, 0}}).Raw(after);
  int16_t predictor = 0;
  // The quantizer is 1, so the DC of 80 stays 80 and gives samples of 80 / 8 = 10. FlushBits
  // completes the last byte, because a marker has to start on a byte boundary.
  jpeg.Sos({{1, 0, 0}}).Block(0x00, 0x10, DcOnly(80), &predictor).FlushBits();
  if (with_eoi) jpeg.Eoi();
  return jpeg.bytes();
}

Bytes Segment(uint8_t code, const Bytes& payload) {
  return JpegWriter().Segment(code, payload).bytes();
}
Bytes MarkerOnly(uint8_t code) {
  return JpegWriter().Marker(code).bytes();
}

struct OutcomeCase {
  const char* name;
  Bytes file;
  std::string message;  // empty: a picture
};

class MarkerGrammarTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(MarkerGrammarTest, DecodesOrRefuses) {
  const OutcomeCase& c = GetParam();
  // Text left by an earlier decode would otherwise be shown as the reason when a picture is
  // expected and fails.
  decoder.ErrorText.clear();
  Image image = DecodeBytes(c.file);
  if (c.message.empty()) {
    ASSERT_TRUE(image.ok()) << decoder.ErrorText;
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.At(0, 0), 69);  // flat block of DC 80: sample 10, grey index (10 + 128) / 2
  } else {
    EXPECT_FALSE(image.ok());
    EXPECT_EQ(decoder.ErrorText, c.message);
  }
}

// The side of the frame header decides for some codes: C8 is passed over before it and refused
// after it, while CC is passed over on both. A second frame header is refused even though it
// equals the first. An EOI straight after SOI is a file without a picture, whether or not more
// bytes follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerGrammarTest,
    ::testing::Values(
        OutcomeCase{"plain", GreyPicture(), ""},
        OutcomeCase{"bytes_before_soi",
                    [] {
                      // None of these bytes is FF, so the search for the first marker runs past
                      // them to SOI.
                      Bytes b{0x00, 0x12, 0x34};
                      Bytes p = GreyPicture();
                      b.insert(b.end(), p.begin(), p.end());
                      return b;
                    }(),
                    ""},
        OutcomeCase{"app_and_com_on_both_sides",
                    GreyPicture(Segment(0xE1, {1, 2, 3}),
                                [] {
                                  // An APP15 segment with an empty payload, the shortest there can
                                  // be, directly followed by a comment segment.
                                  Bytes b = Segment(0xEF, {});
                                  Bytes com = Segment(0xFE, {'h', 'i'});
                                  b.insert(b.end(), com.begin(), com.end());
                                  return b;
                                }()),
                    ""},
        OutcomeCase{
            "tables_after_the_frame",
            GreyPicture({},
                        JpegWriter().DqtFlat(1, 3).Dri(0).Dht(0x13, StandardLuminanceAc()).bytes()),
            ""},
        OutcomeCase{"jpg_ignored_before_the_frame", GreyPicture(MarkerOnly(0xC8)), ""},
        OutcomeCase{"dac_ignored_on_both_sides", GreyPicture(MarkerOnly(0xCC), MarkerOnly(0xCC)),
                    ""},
        OutcomeCase{"jpg_rejected_after_the_frame", GreyPicture({}, MarkerOnly(0xC8)), Stray("c8")},
        OutcomeCase{"sos_before_the_frame", GreyPicture(Segment(0xDA, {1, 1, 0, 0, 63, 0})),
                    Stray("da")},
        OutcomeCase{"progressive_frame", GreyPicture(Segment(0xC2, {8, 0, 8, 0, 8, 1, 1, 0x11, 0})),
                    Stray("c2")},
        OutcomeCase{"dnl_before_the_frame", GreyPicture(Segment(0xDC, {0, 8})), Stray("dc")},
        OutcomeCase{"rst_before_the_frame", GreyPicture(MarkerOnly(0xD3)), Stray("d3")},
        OutcomeCase{"reserved_code_printed_two_wide", GreyPicture(MarkerOnly(0x01)), Stray(" 1")},
        OutcomeCase{"second_soi", GreyPicture(MarkerOnly(0xD8)), Stray("d8")},
        OutcomeCase{"second_frame",
                    GreyPicture({}, JpegWriter().Sof0(8, 8, {{1, 1, 1, 0}}).bytes()), Stray("c0")},
        OutcomeCase{"no_eoi", GreyPicture({}, {}, false), EOF_MESSAGE},
        OutcomeCase{"not_a_jpeg", Bytes{'h', 'e', 'l', 'l', 'o'},
                    "test.jpg doesn't look like a JPEG...\n"},
        OutcomeCase{"first_marker_not_soi", Bytes{0xFF, 0xD9, 0xFF, 0xD8},
                    "test.jpg doesn't look like a JPEG...\n"},
        OutcomeCase{"empty", Bytes{}, "test.jpg doesn't look like a JPEG...\n"},
        OutcomeCase{"soi_then_eoi", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, "test.jpg has no picture...\n"},
        OutcomeCase{"soi_then_eoi_then_more", Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0x00},
                    "test.jpg has no picture...\n"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

TEST(MarkerDriver, AFileThatEndsAnywhereBeforeEoiGivesTheEndOfFileMessage) {
  Bytes file = GreyPicture();
  // Between segments, inside a segment, inside the entropy-coded data.
  for (size_t cut = 3; cut + 2 < file.size(); ++cut) {
    Bytes prefix(file.begin(), file.begin() + static_cast<long>(cut));
    Image image = DecodeBytes(prefix);
    EXPECT_FALSE(image.ok()) << cut;
    EXPECT_EQ(decoder.ErrorText, EOF_MESSAGE) << cut;
  }
}

// A decode told to stop while it searches a long file for its start of image ends with the
// stop's message, not as a file that is no JPEG.
TEST(MarkerDriver, ADecodeStoppedInTheSearchForItsStartSaysSo) {
  // 3 MB without a single FF: left to run, the search reaches the end of the file and finds no
  // SOI.
  Bytes zeros(3 << 20, 0x00);
  RegisterMemoryFile("zeros.jpg", zeros.data(), zeros.size());
  Progress progress;
  AskToStop(&progress);
  EXPECT_EQ(DecodeInto(decoder, "zeros.jpg", 0, SIZE_FULL, &progress, nullptr), nullptr);
  EXPECT_EQ(decoder.ErrorText, "zeros.jpg: the decode was stopped\n");
  // The same file and decoder with a record that was not asked to stop. The other message shows
  // that the stop belongs to the Progress and does not stick to the decoder.
  Progress going_on;
  EXPECT_EQ(DecodeInto(decoder, "zeros.jpg", 0, SIZE_FULL, &going_on, nullptr), nullptr);
  EXPECT_EQ(decoder.ErrorText, "zeros.jpg doesn't look like a JPEG...\n");
  ForgetMemoryFile("zeros.jpg");
}

TEST(MarkerDriver, AMissingFileCannotBeOpened) {
  Image image = DecodeFile("/nonexistent/kestrix.jpg");
  EXPECT_FALSE(image.ok());
  EXPECT_EQ(decoder.ErrorText, "Can't open /nonexistent/kestrix.jpg...\n");
}

TEST(MarkerDriver, TheMessageQuotesAPathOfAnyLength) {
  // 317 characters in all. The whole text is compared, so a path cut short in the message would
  // fail.
  std::string path = "/nonexistent/" + std::string(300, 'p') + ".jpg";
  Image image = DecodeFile(path);
  EXPECT_EQ(decoder.ErrorText, "Can't open " + path + "...\n");
}

TEST(MarkerDriver, AFailedDecodeFreesItsImageAndLeavesAnEarlierOneAlone) {
  Image first = DecodeBytes(GreyPicture());
  ASSERT_TRUE(first.ok());
  // A copy taken before the second decode, to compare with the first image's block after it.
  std::vector<uint8_t> first_bytes = first.Block();
  // Counted while the first image is held, so its block is part of the number that must come back.
  long blocks = BlocksInUse();
  // The second SOF0 is met after the first was accepted, so the decode fails part-way rather than
  // at its start.
  Image second = DecodeBytes(GreyPicture({}, JpegWriter().Sof0(8, 8, {{1, 1, 1, 0}}).bytes()));
  EXPECT_FALSE(second.ok());
  // Checked while `second` is still in scope: the failed decode itself must have freed its memory,
  // not the Image's destructor.
  EXPECT_EQ(BlocksInUse(), blocks);
  EXPECT_EQ(first.Block(), first_bytes);
}

TEST(MarkerDriver, AnEmptyPathIsAFileThatCannotBeOpened) {
  Image image = DecodeFile("");
  // The empty path leaves nothing between "Can't open " and the three dots.
  EXPECT_EQ(decoder.ErrorText, "Can't open ...\n");
}

}  // namespace
