// SPDX-License-Identifier: MIT
// The plumbing of the parallel decode: the thread count, the file read at offsets, and the progress
// rows that the calling thread reports while the workers write the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "decoder/decode_threads.h"
#include "decoder/parallel/row_progress.h"
#include "platform/core/file.h"
#include "tests/support/recorded_progress.h"
#include "tests/support/scratch_files.h"

namespace {

TEST(DecodeThreads, ThreadCountsAreWholeNumbersFromOneTo64) {
  struct Case {
    const char* text;
    int count;
  };
  const Case cases[] = {{"1", 1},    {"8", 8},  {"64", 64}, {"0", 0},
                        {"65", 0},   {"", 0},   {"2x", 0},  {"-1", 0},
                        {" 3", 0},   {"+3", 0}, {"1e3", 0}, {"99999999999999999999", 0},
                        {nullptr, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseThreadCount(c.text), c.count) << (c.text ? c.text : "(null)");
  }
}

TEST(DecodeThreads, AChosenCountWinsUntilItIsCleared) {
  int default_count = DecodeThreads();
  EXPECT_GE(default_count, 1);
  SetDecodeThreads(3);
  EXPECT_EQ(DecodeThreads(), 3);
  SetDecodeThreads(0);
  EXPECT_EQ(DecodeThreads(), default_count);
}

// The workers read the file where they need it while the sequential reader keeps its place;
// a seek then moves that reader. The same for a file on disk and a file in memory.
TEST(InputFile, ReadsAtAnOffsetLeaveTheSequentialReaderWhereItWas) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
  const std::string disk = ScratchPath("positional.bin");
  std::ofstream(disk, std::ios::binary) << bytes;
  const char* memory = "positional-memory.bin";
  RegisterMemoryFile(memory, bytes.data(), bytes.size());
  for (const char* path : {disk.c_str(), memory}) {
    SCOPED_TRACE(path);
    InputFile* file = OpenInputFile(path);
    ASSERT_NE(file, nullptr);
    char piece[10];
    ASSERT_EQ(ReadInputFile(file, piece, 10), 10u);
    char at[20];
    ASSERT_EQ(ReadInputFileAt(file, 2990, at, 20), 10u);  // short at the end
    EXPECT_EQ(std::string(at, 10), bytes.substr(2990));
    EXPECT_EQ(ReadInputFileAt(file, 3000, at, 20), 0u);
    EXPECT_EQ(ReadInputFileAt(file, uint64_t{1} << 62, at, 20), 0u);
    ASSERT_EQ(ReadInputFile(file, piece, 10), 10u);
    EXPECT_EQ(std::string(piece, 10), bytes.substr(10, 10));
    ASSERT_TRUE(SeekInputFile(file, 1000));
    ASSERT_EQ(ReadInputFile(file, piece, 10), 10u);
    EXPECT_EQ(std::string(piece, 10), bytes.substr(1000, 10));
    CloseInputFile(file);
  }
  ForgetMemoryFile(memory);
}

// The progress calls of the sequential writers for a full-size grey picture of `lines`
// lines: after every MCU row but the last, the out_y of the next row.
std::vector<int> SequentialRemaining(int lines) {
  std::vector<int> remaining;
  for (int out_y = lines - 8 - 8; out_y > -8; out_y -= 8) remaining.push_back(out_y);
  return remaining;
}

std::vector<int> RecordedRemaining() {
  std::vector<int> remaining;
  for (const ProgressCall& call : RecordedProgress()) remaining.push_back(call.remaining);
  return remaining;
}

// Items of a picture of 60 MCU rows of 5 MCUs, cut into runs of 7 MCUs, made ready in order
// and finished in a shuffled order a few MCUs at a time: the rows are reported in order, each
// once, as the writers would.
TEST(RowProgress, RowsAreReportedInOrderWhateverOrderTheItemsFinishIn) {
  const uint32_t per_row = 5, rows = 60, total_mcus = per_row * rows;
  std::vector<WorkItem> items((total_mcus + 6) / 7);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].first_mcu = static_cast<uint32_t>(7 * i);
    items[i].mcu_count = std::min<uint32_t>(7, total_mcus - items[i].first_mcu);
  }
  std::vector<size_t> order(items.size() * 7);
  for (size_t i = 0; i < order.size(); ++i) order[i] = i % items.size();
  std::shuffle(order.begin(), order.end(), std::mt19937(7));

  RecordedProgress().clear();
  RowReport report = StartRowReport(RecordingProgress(), 480 - 8, 8, 480, per_row, rows);
  size_t ready = 0;
  for (size_t step = 0; step < order.size(); ++step) {
    // One more item becomes ready every other step; the steps of items not yet ready wait.
    if (step % 2 == 0 && ready < items.size()) items[ready++].ready.store(true);
    WorkItem& w = items[order[step]];
    if (!w.ready.load()) {
      order.push_back(order[step]);
      continue;
    }
    if (w.done.load() < w.mcu_count) w.done.store(w.done.load() + 1);
    ReportRows(&report, McusDoneFromTop(&report, items.data(), static_cast<int>(items.size())),
               false);
  }
  EXPECT_EQ(RecordedRemaining(), SequentialRemaining(480));
  for (const ProgressCall& call : RecordedProgress()) EXPECT_EQ(call.total, 480);
}

TEST(RowProgress, WithoutANewRowTheLastRowReportedIsServedAgain) {
  RecordedProgress().clear();
  RowReport report = StartRowReport(RecordingProgress(), 472, 8, 480, 5, 60);
  ReportRows(&report, 0, true);     // nothing done yet: the first row's out_y, no percentage
  ReportRows(&report, 12, true);    // two rows done
  ReportRows(&report, 14, true);    // still two
  ReportRows(&report, 300, false);  // all done: up to the last row but one
  std::vector<int> expected = {472, 464, 456, 456};
  for (int out_y = 448; out_y > -8; out_y -= 8) expected.push_back(out_y);
  EXPECT_EQ(RecordedRemaining(), expected);
}

}  // namespace
