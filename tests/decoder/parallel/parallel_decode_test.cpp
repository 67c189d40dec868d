// SPDX-License-Identifier: MIT
// Pictures decoded on several threads give what the sequential decoder gives: the same image
// block, the same message, the decoder standing at the same place afterwards, the same progress
// reports in the same order; and a decode that fails part-way, or whose memory runs out, leaves
// nothing allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "decoder/decode_threads.h"
#include "decoder/decoder_state.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "tests/support/decode_helpers.h"
#include "tests/support/pictures.h"
#include "tests/support/recorded_progress.h"

namespace {

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A photo-like picture encoded by cjpeg at quality 95 with the options.
Bytes Photo(int width, int height, const std::string& options) {
  std::string name = std::to_string(width) + "x" + std::to_string(height) + options;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  int channels = options.find("-grayscale") != std::string::npos ? 1 : 3;
  Picture picture = GeneratePicture(width, height, channels);
  return ReadFile(EncodeWithCjpeg(picture, "-quality 95 " + options, name + ".jpg"));
}

// What a decode gives, as the exactness records have it: the image block or the message, and
// where the writers and the input cursor stood afterwards.
std::string Outcome(const Bytes& bytes, uint8_t grey_only, uint8_t size_mode) {
  decoder.output.out_x = decoder.output.out_y = -99999;
  decoder.ErrorText.clear();
  Image image = DecodeBytes(bytes, grey_only, size_mode);
  std::ostringstream text;
  if (image.ok()) {
    text << "image " << Fnv1a(image.Block());
  } else {
    text << "refused " << decoder.ErrorText;
  }
  const InputBuffer& in = decoder.scan.input_buffer;
  text << " at " << decoder.output.out_x << "," << decoder.output.out_y << " cursor "
       << (in.cursor - in.start) << (in.at_eof ? " eof" : "");
  return text.str();
}

// Decodes on `threads` threads with segments of about `segment_bytes`, the parallel way forced.
std::string ParallelOutcome(const Bytes& bytes, uint8_t grey_only, uint8_t size_mode, int threads,
                            uint32_t segment_bytes) {
  SetDecodeThreads(threads);
  ForceParallelDecode(segment_bytes);
  std::string outcome = Outcome(bytes, grey_only, size_mode);
  ForceParallelDecode(0);
  SetDecodeThreads(0);
  return outcome;
}

std::string SequentialOutcome(const Bytes& bytes, uint8_t grey_only, uint8_t size_mode) {
  SetDecodeThreads(1);
  std::string outcome = Outcome(bytes, grey_only, size_mode);
  SetDecodeThreads(0);
  return outcome;
}

struct PictureCase {
  const char* name;
  int width, height;
  const char* options;
};

// Restart intervals of one MCU, of a few (not dividing the picture's MCUs, so that the last is
// shorter) and of more than a segment holds; none, in every layout; and a picture smaller than
// one segment.
const PictureCase PICTURES[] = {
    {"420_every_mcu", 203, 141, "-sample 2x2 -restart 1B"},
    {"420_every_7", 640, 480, "-sample 2x2 -restart 7B"},
    {"422_every_97", 640, 480, "-sample 2x1 -restart 97B"},
    {"444_none", 640, 480, "-sample 1x1"},
    {"420_none", 640, 480, "-sample 2x2"},
    {"grey_none", 640, 480, "-grayscale"},
    {"tiny", 24, 16, "-sample 2x2"},
};

class ParallelDecodeTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ParallelDecodeTest, GivesWhatTheSequentialDecoderGives) {
  const PictureCase& c = GetParam();
  Bytes bytes = Photo(c.width, c.height, c.options);
  const struct {
    uint8_t grey_only, size_mode;
  } modes[] = {{0, SIZE_FULL}, {0, SIZE_HALF}, {1, SIZE_FULL}};
  const struct {
    int threads;
    uint32_t segment_bytes;
  } splits[] = {{2, 100}, {3, 1500}, {8, 700}, {5, 1 << 20}};
  for (const auto& mode : modes) {
    std::string expected = SequentialOutcome(bytes, mode.grey_only, mode.size_mode);
    ASSERT_EQ(expected.rfind("image", 0), 0u) << expected;
    for (const auto& split : splits) {
      EXPECT_EQ(ParallelOutcome(bytes, mode.grey_only, mode.size_mode, split.threads,
                                split.segment_bytes),
                expected)
          << "grey " << int{mode.grey_only} << ", size " << int{mode.size_mode} << ", "
          << split.threads << " threads, segments of " << split.segment_bytes << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ParallelDecodeTest, ::testing::ValuesIn(PICTURES),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes after the picture (a trailer, a phone's video, a second picture) give what the sequential
// decoder gives, on a scan split both ways.
TEST(ParallelDecode, BytesAfterThePictureChangeNothing) {
  for (const char* options : {"-sample 2x2", "-sample 2x2 -restart 3B"}) {
    Bytes bytes = Photo(640, 480, options);
    Bytes photo = bytes;
    bytes.insert(bytes.end(), 3 << 20, 0x00);
    Bytes second = Photo(64, 48, "");
    bytes.insert(bytes.end(), second.begin(), second.end());
    std::string expected = SequentialOutcome(bytes, 0, SIZE_FULL);
    ASSERT_EQ(expected.rfind("image", 0), 0u) << expected;
    EXPECT_EQ(ParallelOutcome(bytes, 0, SIZE_FULL, 4, 2000), expected) << options;
    // The picture is the photo's own (the decoders stand elsewhere afterwards: at the trailer).
    std::string alone = Outcome(photo, 0, SIZE_FULL);
    EXPECT_EQ(alone.substr(0, alone.find(" at ")), expected.substr(0, expected.find(" at ")));
  }
}

// The offset of the first byte of the first scan's entropy-coded data.
size_t ScanDataStart(const Bytes& bytes) {
  for (size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) return i + 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
  }
  return bytes.size();
}

// Damage in the middle of the data, where the workers stop and the sequential decoder goes on:
// a stray marker, a restart marker out of its turn, the end of the file, a marker code made out
// of a data byte. Each decode ends as the sequential one does, and leaves no block allocated.
TEST(ParallelDecode, DamagePartWayEndsAsTheSequentialDecodeAndLeavesNothingAllocated) {
  struct Damage {
    const char* name;
    const char* options;
    double at;  // where in the data, as a fraction
    std::vector<uint8_t> inserted;
    bool cut;  // the file ends there
  };
  const Damage damages[] = {
      {"stray_marker", "-sample 2x2", 0.6, {0xFF, 0xC4}, false},
      {"eoi", "-sample 2x2", 0.3, {0xFF, 0xD9}, false},
      {"restart_out_of_turn", "-sample 2x2 -restart 5B", 0.5, {0xFF, 0xD3}, false},
      {"cut", "-sample 2x1", 0.7, {}, true},
      {"cut_with_restarts", "-sample 1x1 -restart 3B", 0.4, {}, true},
      {"dnl_in_data", "-grayscale", 0.5, {0xFF, 0xDC}, false},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Bytes bytes = Photo(640, 480, d.options);
    size_t start = ScanDataStart(bytes);
    auto at = static_cast<long>(start + (bytes.size() - start) * d.at);
    if (d.cut) {
      bytes.resize(static_cast<size_t>(at));
    } else {
      bytes.insert(bytes.begin() + at, d.inserted.begin(), d.inserted.end());
    }
    std::string expected = SequentialOutcome(bytes, 0, SIZE_FULL);
    long blocks = BlocksInUse();
    EXPECT_EQ(ParallelOutcome(bytes, 0, SIZE_FULL, 4, 2000), expected);
    EXPECT_EQ(BlocksInUse(), blocks);
  }
}

// Every allocation of a parallel decode made to fail in turn: the decode gives the picture (the
// sequential decoder taking over where the workers could not have their memory) or the message
// of the sequential decoder, and never leaves a block allocated.
TEST(ParallelDecode, AFailedAllocationAnywhereGivesThePictureOrTheMessage) {
  Bytes bytes = Photo(320, 240, "-sample 2x2");
  std::string picture = SequentialOutcome(bytes, 0, SIZE_FULL);
  SetDecodeThreads(3);
  ForceParallelDecode(900);
  long before = AllocationRequests();
  Outcome(bytes, 0, SIZE_FULL);
  long requests = AllocationRequests() - before;
  ForceParallelDecode(0);
  SetDecodeThreads(0);
  // The image, the workers, their buffers, the decode's record, its split and the split's sync.
  ASSERT_GE(requests, 6);
  for (long n = 0; n <= requests; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    long blocks = BlocksInUse();
    FailAllocations(n, 1);
    std::string outcome = ParallelOutcome(bytes, 0, SIZE_FULL, 3, 900);
    FailAllocations(0, 0);
    if (outcome != picture) {
      EXPECT_EQ(outcome.rfind("refused out of memory...\n", 0), 0u) << outcome;
    }
    EXPECT_EQ(BlocksInUse(), blocks);
  }
}

// The progress reports of a parallel decode: the rows of the sequential decode, in its order,
// each at least once; between them, the row last reported may come again (the calling thread
// serving the window while no row completes), and before the first, the first row's start.
TEST(ParallelDecode, ReportsTheSequentialRowsInOrderNeverGoingBack) {
  for (const char* options : {"-sample 2x2", "-sample 2x2 -restart 4B", "-grayscale"}) {
    SCOPED_TRACE(options);
    Bytes bytes = Photo(320, 1000, options);
    for (uint8_t size_mode : {uint8_t{SIZE_FULL}, uint8_t{SIZE_HALF}}) {
      RecordedProgress().clear();
      SequentialOutcome(bytes, 0, size_mode);
      std::vector<ProgressCall> sequential = RecordedProgress();
      ASSERT_FALSE(sequential.empty());
      RecordedProgress().clear();
      ParallelOutcome(bytes, 0, size_mode, 4, 1000);
      std::vector<int> rows;
      for (const ProgressCall& call : RecordedProgress()) {
        EXPECT_EQ(call.total, sequential.front().total);
        if (rows.empty() || call.remaining != rows.back()) rows.push_back(call.remaining);
      }
      // The first row's start shows no percentage: it is done + mcu height from the top.
      if (!rows.empty() && rows.front() > sequential.front().remaining) rows.erase(rows.begin());
      std::vector<int> expected;
      for (const ProgressCall& call : sequential) expected.push_back(call.remaining);
      EXPECT_EQ(rows, expected);
    }
  }
}

}  // namespace

namespace {

// A decode by DecodeJpegFile, as a program makes it: the hash of its block, or its message, and
// the rows that its own progress record was told of, in order. A parallel decode tells the last
// row again while it waits, and the first row's start while it waits for the first: those repeats
// are left out, as the caption shows nothing of them.
struct ProgramDecode {
  std::string outcome;
  std::vector<int> rows;
};

ProgramDecode DecodeAsAProgramDoes(const char* path) {
  ProgramDecode made;
  Progress progress;
  progress.show = [](void* context, int remaining, int) {
    auto* rows = static_cast<std::vector<int>*>(context);
    if (rows->empty() || rows->back() != remaining) rows->push_back(remaining);
  };
  progress.context = &made.rows;
  std::string message;
  HGLOBAL image = DecodeJpegFile(path, 0, SIZE_FULL, &progress, nullptr, &message);
  if (image == nullptr) {
    made.outcome = "refused " + message;
    return made;
  }
  made.outcome = "image " + std::to_string(Fnv1a(Image(image).Block()));
  return made;
}

// The rows without the first row's start (out_y `start`), told while the decode waited for the
// first row.
std::vector<int> RowsDone(const ProgramDecode& made, int start) {
  std::vector<int> rows = made.rows;
  if (!rows.empty() && rows.front() == start) rows.erase(rows.begin());
  return rows;
}

}  // namespace

// Each decode has a record of its own: two files decoded side by side on two threads, each of
// them on several threads too, give each file's own bytes and progress, as decoded alone.
TEST(TwoDecodes, OfTwoFilesRunAtOnceEachWithItsOwnRecord) {
  const Bytes a = Photo(640, 480, "-sample 2x2"), b = Photo(504, 376, "-sample 1x1 -restart 2");
  const int starts[2] = {480 - 16, 376 - 8};  // out_y of each picture's first MCU row
  RegisterMemoryFile("two-a.jpg", a.data(), a.size());
  RegisterMemoryFile("two-b.jpg", b.data(), b.size());
  SetDecodeThreads(3);
  ForceParallelDecode(4096);
  const ProgramDecode alone[2] = {DecodeAsAProgramDoes("two-a.jpg"),
                                  DecodeAsAProgramDoes("two-b.jpg")};
  ASSERT_EQ(alone[0].outcome.rfind("image ", 0), 0u) << alone[0].outcome;
  ASSERT_EQ(alone[1].outcome.rfind("image ", 0), 0u) << alone[1].outcome;
  ASSERT_NE(alone[0].outcome, alone[1].outcome);
  std::vector<ProgramDecode> side_by_side[2];
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([t, &side_by_side] {
        for (int repeat = 0; repeat < 6; ++repeat)
          side_by_side[t].push_back(DecodeAsAProgramDoes(t == 0 ? "two-a.jpg" : "two-b.jpg"));
      });
    for (std::thread& thread : threads) thread.join();
  }
  ForceParallelDecode(0);
  SetDecodeThreads(0);
  ForgetMemoryFile("two-a.jpg");
  ForgetMemoryFile("two-b.jpg");
  for (int t = 0; t < 2; ++t) {
    for (const ProgramDecode& made : side_by_side[t]) {
      EXPECT_EQ(made.outcome, alone[t].outcome) << "file " << t;
      EXPECT_EQ(RowsDone(made, starts[t]), RowsDone(alone[t], starts[t])) << "file " << t;
    }
  }
  EXPECT_EQ(GlobalBlocksInUse(), 0);
}
