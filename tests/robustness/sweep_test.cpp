// SPDX-License-Identifier: MIT
// Damaged copies of real files: every prefix of a few of them, and single-byte changes of small
// ones. Each decode gives a picture or a message, and leaves the decoder fit for the next file: a
// good file then decodes to exactly what a fresh process makes of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/decode_check.h"
#include "tests/robustness/robustness_support.h"
#include "tests/support/test_data.h"

namespace {

const char GOOD_FILE[] = "jd-moz-size-17x17.jpg";

const GoodFile& Good() {
  static const GoodFile good(GOOD_FILE);
  return good;
}

const std::string NOT_A_JPEG = std::string(CHECKED_PATH) + " doesn't look like a JPEG...\n";
const std::string END_OF_FILE = std::string("Unexpected EOF ") + CHECKED_PATH + "...\n";

TEST(PrefixSweep, EveryPrefixEndsWithTheEndOfFileMessageOrAPicture) {
  SKIP_WITHOUT_TEST_DATA();
  const char* files[] = {"wuffs-mona-lisa-21x32.jpeg", "jd-restarts.jpg", "wuffs-peacock-422.jpeg",
                         "go-video-005-gray-q50-2x2.jpeg"};
  long tried = 0;
  for (const char* name : files) {
    Bytes bytes = ReadBytes(TestdataPath(name));
    for (size_t cut = 0; cut <= bytes.size(); ++cut, ++tried) {
      int choice = static_cast<int>(cut % 4);
      CheckedOutcome outcome = CheckedDecode(bytes.data(), cut, ALL_CHOICES[choice].grey_only,
                                             ALL_CHOICES[choice].size_mode);
      std::string where = std::string(name) + " cut after " + std::to_string(cut) + " bytes, " +
                          Describe(ALL_CHOICES[choice]);
      ASSERT_EQ(outcome.fault, "") << where;
      if (cut == bytes.size()) {
        ASSERT_TRUE(outcome.picture) << where << ": " << outcome.message;
      } else if (!outcome.picture) {
        // Up to FF D8 and no further byte, no marker is complete: the first-marker test fails.
        ASSERT_EQ(outcome.message, cut < 3 ? NOT_A_JPEG : END_OF_FILE) << where;
      }
      ASSERT_TRUE(Good().DecodesAsInAFreshProcess(choice)) << "after " << where;
    }
  }
  std::printf("prefixes tried: %ld\n", tried);
}

// Positions and replacement values: at every position four that flip the lowest and highest bit
// or make a zero or a marker byte; at every 64th position all 255 other values.
std::vector<std::pair<size_t, uint8_t>> ByteChanges(const Bytes& bytes) {
  std::vector<std::pair<size_t, uint8_t>> changes;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = bytes[i];
    if (i % 64 == 0) {
      for (int v = 0; v < 256; ++v) {
        if (v != b) changes.emplace_back(i, static_cast<uint8_t>(v));
      }
      continue;
    }
    std::vector<uint8_t> values{static_cast<uint8_t>(b ^ 0x01), static_cast<uint8_t>(b ^ 0x80)};
    if (b != 0x00) values.push_back(0x00);
    if (b != 0xFF) values.push_back(0xFF);
    for (uint8_t v : values) changes.emplace_back(i, v);
  }
  return changes;
}

TEST(ByteChangeSweep, EveryChangeGivesAPictureOrAMessage) {
  SKIP_WITHOUT_TEST_DATA();
  const char* files[] = {"jd-restarts.jpg", "jd-moz-gray.jpg", "wuffs-mona-lisa-21x32.jpeg"};
  long tried = 0;
  for (const char* name : files) {
    const Bytes original = ReadBytes(TestdataPath(name));
    Bytes bytes = original;
    for (auto [position, value] : ByteChanges(original)) {
      int choice = static_cast<int>(tried++ % 4);
      bytes[position] = value;
      CheckedOutcome outcome = CheckedDecode(
          bytes.data(), bytes.size(), ALL_CHOICES[choice].grey_only, ALL_CHOICES[choice].size_mode);
      bytes[position] = original[position];
      char where[160];
      std::snprintf(where, sizeof where, "%s with byte %zu set to 0x%02x, %s", name, position,
                    unsigned{value}, Describe(ALL_CHOICES[choice]).c_str());
      ASSERT_EQ(outcome.fault, "") << where;
      ASSERT_TRUE(Good().DecodesAsInAFreshProcess(choice)) << "after " << where;
    }
  }
  std::printf("changed files tried: %ld\n", tried);
}

}  // namespace
