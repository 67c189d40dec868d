// SPDX-License-Identifier: MIT
// Replays every input that ever made the fuzzer or a sweep fail, with the fuzzer's own check, and
// holds each to the outcome that its fix gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "decoder/decoder_state.h"
#include "fuzz/decode_check.h"
#include "tests/robustness/robustness_support.h"

namespace {

const std::string FIXTURES = KESTRIX_FIXTURES_DIR;

struct Regression {
  const char* file;
  const char* message;  // at full size in colour; empty for a picture
};

const Regression REGRESSIONS[] = {
    // The file ends inside a scan header, after the first component's identifier.
    {"scan-header-cut.jpg", "Unexpected EOF input.jpg...\n"},
    // A 65491 x 65501 frame: at full size too large a picture; at half size a gigabyte.
    {"half-size-gigabyte.jpg", "out of memory...\n"},
    // A scan header whose last byte is FF, its data beginning with 00 and a first MCU of eight
    // bits: the fast path took the header's FF and the 00 for a stuffed pair, stood the decoder on
    // an FF that the bit-by-bit reader never wrote, and its marker search found FF D9 there.
    {"fast-slow-marker-d4.jpg", "input.jpg: Marker d4 shouldn't be here!\n"},
    {"fast-slow-marker-2a.jpg", "input.jpg: Marker 2a shouldn't be here!\n"},
    {"fast-slow-scan-component-a.jpg", "input.jpg has a funny scan component...\n"},
    {"fast-slow-scan-component-b.jpg", "input.jpg has a funny scan component...\n"},
};

TEST(Regression, EveryFixturePassesTheFuzzersCheck) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FIXTURES)) {
    if (entry.path().extension() != ".jpg") continue;
    Bytes bytes = ReadBytes(entry.path());
    EXPECT_EQ(CheckAllOptions(bytes.data(), bytes.size()), "") << entry.path();
    ++replayed;
  }
  EXPECT_GE(replayed, static_cast<int>(std::size(REGRESSIONS)));
}

TEST(Regression, EachFixtureEndsAsItsFixMakesIt) {
  for (const Regression& regression : REGRESSIONS) {
    Bytes bytes = ReadBytes(FIXTURES + "/" + regression.file);
    CheckedOutcome outcome = CheckedDecode(bytes.data(), bytes.size(), 0, SIZE_FULL);
    EXPECT_EQ(outcome.picture, regression.message[0] == '\0') << regression.file;
    EXPECT_EQ(outcome.message, regression.message) << regression.file;
  }
}

}  // namespace
