// SPDX-License-Identifier: MIT
// Memory over many decodes and under failed allocations: the decoder keeps and reuses its own
// blocks, every picture is freed by its owner, and an allocation that fails anywhere gives
// "out of memory...\n" and leaves nothing behind; a block made from a freed block's memory is
// zero-filled as a fresh one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/memory.h"
#include "tests/robustness/robustness_support.h"
#include "tests/support/decode_helpers.h"
#include "tests/support/test_data.h"

namespace {

struct Level {
  long blocks;
  size_t bytes;
  bool operator==(const Level&) const = default;
};

void PrintTo(const Level& level, std::ostream* out) {
  *out << level.blocks << " blocks, " << level.bytes << " bytes";
}

Level MemoryInUse() {
  return {BlocksInUse(), BytesInUse()};
}

// One decode of the mixed run: the file, the options and how it must end.
struct MixedDecode {
  Bytes bytes;
  DecodeChoice choice;
  std::string message;  // empty for a picture
  const char* path = "test.jpg";
};

std::vector<MixedDecode> MixedRun() {
  Bytes lisa = ReadBytes(TestdataPath("wuffs-mona-lisa-21x32.jpeg"));
  Bytes cut(lisa.begin(), lisa.begin() + 500);
  // An EOI in the middle of the entropy-coded data.
  Bytes stray = lisa;
  stray[stray.size() - 100] = 0xFF;
  stray[stray.size() - 99] = 0xD9;
  const std::string eof = "Unexpected EOF test.jpg...\n";
  return {
      {lisa, {0, SIZE_FULL}, ""},
      {ReadBytes(TestdataPath("go-video-005-gray-q50-2x2.jpeg")), {1, SIZE_HALF}, ""},
      {cut, {0, SIZE_FULL}, eof},
      {lisa, {0, SIZE_FULL}, "Can't open missing.jpg...\n", "missing.jpg"},
      {ReadBytes(TestdataPath("jd-moz-size-6x6-png-data.jpg")),
       {0, SIZE_FULL},
       "test.jpg doesn't look like a JPEG...\n"},
      {ReadBytes(TestdataPath("wuffs-peacock-progressive.jpeg")),
       {1, SIZE_FULL},
       "test.jpg: Marker c2 shouldn't be here!\n"},
      {ReadBytes(TestdataPath("wuffs-hippo-bad-com-length.jpeg")),
       {0, SIZE_HALF},
       "out of memory...\n"},
      {ReadBytes(TestdataPath("blink-mjpeg-no-dht.jpg")),
       {0, SIZE_FULL},
       "test.jpg uses a table it doesn't define...\n"},
      {ReadBytes(TestdataPath("jd-max-size-65535.jpg")), {0, SIZE_HALF}, "out of memory...\n"},
      {stray, {0, SIZE_HALF}, "test.jpg: Marker d9 shouldn't be here!\n"},
      {lisa, {1, SIZE_HALF}, ""},
      {ReadBytes(TestdataPath("jd-restarts.jpg")), {1, SIZE_FULL}, ""},
  };
}

// Decodes one entry of the mixed run, frees the picture and says whether it ended as it must.
bool DecodeAsExpected(const MixedDecode& decode) {
  RegisterMemoryFile("test.jpg", decode.bytes.data(), decode.bytes.size());
  std::string message;
  Image image(DecodeJpegFile(decode.path, decode.choice.grey_only, decode.choice.size_mode, nullptr,
                             nullptr, &message));
  ForgetMemoryFile("test.jpg");
  return decode.message.empty() ? image.ok() : !image.ok() && message == decode.message;
}

TEST(Memory, AThousandMixedDecodesComeBackToTheSameLevel) {
  SKIP_WITHOUT_TEST_DATA();
  const std::vector<MixedDecode> run = MixedRun();
  const size_t rounds = 1000 / run.size() + 1;
  // The first round makes every block that some file of the run needs. The memory in use after
  // each decode of the second round is the level that every later round must come back to.
  Level after_first_decode{0, 0}, highest{0, 0};
  std::vector<Level> second_round;
  for (size_t round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < run.size(); ++i) {
      ASSERT_TRUE(DecodeAsExpected(run[i]))
          << "decode " << i << " of round " << round << ": " << decoder.ErrorText;
      Level level = MemoryInUse();
      if (round == 0 && i == 0) after_first_decode = level;
      if (round == 1) second_round.push_back(level);
      if (round > 1) {
        ASSERT_EQ(level, second_round[i]) << "decode " << i << " of round " << round;
      }
      highest.blocks = std::max(highest.blocks, level.blocks);
      highest.bytes = std::max(highest.bytes, level.bytes);
    }
  }
  std::printf(
      "decodes: %zu; in use after the first: %ld blocks, %zu bytes; at most %ld blocks, "
      "%zu bytes\n",
      rounds * run.size(), after_first_decode.blocks, after_first_decode.bytes, highest.blocks,
      highest.bytes);
}

// Runs `body` in a child process, which starts with a copy of this process's decoder and memory
// blocks, so that every run of it starts from the same state. Returns what it returned.
std::string InChildProcess(const std::function<std::string()>& body) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    std::string result = body();
    ssize_t written = write(pipe_ends[1], result.data(), result.size());
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string result;
  char buffer[256];
  ssize_t got;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) result.append(buffer, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process died";
  return result;
}

// What a good decode gives: the picture's hash, then the memory in use once it is freed.
std::string GoodDecodeSummary(const Bytes& bytes, const DecodeChoice& choice) {
  Image image = DecodeBytes(bytes, choice.grey_only, choice.size_mode);
  if (!image.ok()) return "no picture: " + decoder.ErrorText;
  uint64_t hash = Fnv1a(image.Block());
  image = Image();
  return std::to_string(hash) + " with " + std::to_string(BlocksInUse()) + " blocks, " +
         std::to_string(BytesInUse()) + " bytes";
}

// A file with a comment, so that every kind of decoder block is made.
Bytes WithComment(const std::string& name, const std::string& comment) {
  Bytes bytes = ReadBytes(TestdataPath(name));
  Bytes segment{0xFF, 0xFE, 0, static_cast<uint8_t>(comment.size() + 2)};
  segment.insert(segment.end(), comment.begin(), comment.end());
  bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
  return bytes;
}

// Fails allocation request 0, 1, 2, ... of one decode in turn, each time from the state this
// process is in. Every failure must give the out-of-memory message and no picture, but for one:
// the fast path's buffer, whose failure leaves the scan to the 1.1 decoder and must give the very
// picture of a decode without a failure. After each, the next good decode must give the same
// picture and the same memory in use as a decode without a failure. Returns the number of
// allocation points.
int FailEachAllocationInTurn(const Bytes& bytes, const DecodeChoice& choice) {
  const std::string expected = InChildProcess([&] { return GoodDecodeSummary(bytes, choice); });
  const std::string expected_picture = expected.substr(0, expected.find(' '));
  int points = 0, pictures = 0;
  for (long n = 0;; ++n) {
    std::string result = InChildProcess([&]() -> std::string {
      long before = AllocationRequests();
      FailAllocations(n, 1);
      Image failed = DecodeBytes(bytes, choice.grey_only, choice.size_mode);
      bool reached = AllocationRequests() - before > n;
      FailAllocations(0, 0);
      if (!reached) return "no such allocation";
      if (failed.ok()) {
        std::string picture = std::to_string(Fnv1a(failed.Block()));
        failed = Image();
        return "a picture " + picture + ", then " + GoodDecodeSummary(bytes, choice);
      }
      if (decoder.ErrorText != "out of memory...\n") return "the message " + decoder.ErrorText;
      return GoodDecodeSummary(bytes, choice);
    });
    if (result == "no such allocation") break;
    if (result.starts_with("a picture ")) {
      ++pictures;
      EXPECT_EQ(result, "a picture " + expected_picture + ", then " + expected)
          << "allocation " << n << ", " << Describe(choice);
    } else {
      EXPECT_EQ(result, expected) << "allocation " << n << ", " << Describe(choice);
    }
    ++points;
  }
  EXPECT_EQ(pictures, 1) << "allocations whose failure still gives the picture, "
                         << Describe(choice);
  return points;
}

TEST(Memory, AFailedAllocationInTheFirstDecodeOfAProcessGivesOutOfMemory) {
  SKIP_WITHOUT_TEST_DATA();
  // Only the first decode of a process makes every block anew (the input buffer, for one, is
  // made once and kept); ctest runs each test in a process of its own.
  if (AllocationRequests() != 0) GTEST_SKIP() << "needs a process in which nothing was decoded";
  int points =
      FailEachAllocationInTurn(WithComment("jd-moz-size-17x17.jpg", "a comment"), {0, SIZE_FULL});
  std::printf("allocation points of a first decode: %d\n", points);
  // input buffer, 3 blocks for each of 4 tables, comment, MCU, picture, the fast path's buffer
  EXPECT_GE(points, 17);
}

TEST(Memory, AFailedAllocationWhileResizingTheDecodersBlocksGivesOutOfMemory) {
  SKIP_WITHOUT_TEST_DATA();
  // Another file first: its tables, comment and MCU differ in size, so every block is resized.
  Image other = DecodeBytes(WithComment("wuffs-hippo.jpeg", "a longer comment"), 0, SIZE_FULL);
  ASSERT_TRUE(other.ok()) << decoder.ErrorText;
  other = Image();
  int points =
      FailEachAllocationInTurn(WithComment("jd-moz-size-17x17.jpg", "a comment"), {1, SIZE_HALF});
  std::printf("allocation points of a decode after another file: %d\n", points);
  EXPECT_GE(points, 16);  // as in a first decode, less the input buffer
}

// A large block freed and another made: whether or not the freed block's memory serves it, the
// new block holds only zeros.
TEST(Memory, ABlockMadeAfterALargeBlockIsFreedIsZeroFilled) {
  constexpr size_t MIB = size_t{1} << 20;
  struct Case {
    size_t first, second;
    unsigned second_flags;
  };
  const Case cases[] = {{8 * MIB, 8 * MIB, GMEM_MOVEABLE},
                        {8 * MIB, 5 * MIB, GMEM_MOVEABLE},
                        {8 * MIB, 9 * MIB, GMEM_MOVEABLE},
                        {8 * MIB, 8 * MIB, GMEM_MOVEABLE | GMEM_PLAIN_PAGES},
                        {3 * MIB + 5, 3 * MIB, GMEM_MOVEABLE}};
  for (const Case& c : cases) {
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, c.first);
    ASSERT_NE(first, nullptr);
    std::memset(GlobalLock(first), 0xA5, c.first);
    GlobalUnlock(first);
    GlobalFree(first);
    HGLOBAL second = GlobalAlloc(c.second_flags, c.second);
    ASSERT_NE(second, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(second));
    EXPECT_EQ(std::count(bytes, bytes + c.second, 0), static_cast<long>(c.second))
        << c.first << " then " << c.second;
    GlobalUnlock(second);
    GlobalFree(second);
  }
}

}  // namespace
