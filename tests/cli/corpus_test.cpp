// SPDX-License-Identifier: MIT
// Every file of the third-party corpus through kestrix-decode: the outcome that the manifest
// records for it (a picture of that size and layout, or the exact message), and the size of the
// BMP file it writes at full, half and automatic size.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/bmp_image.h"
#include "tests/support/decoder_process.h"
#include "tests/support/scratch_files.h"
#include "tests/support/test_data.h"

namespace {

const std::string CORPUS = KESTRIX_TESTDATA_DIR;

struct Outcome {
  enum Kind { PICTURE, REFUSED, EITHER, UNKNOWN } kind = UNKNOWN;
  int width = 0, height = 0;
  std::string layout;   // the caption's three characters, blanks included
  std::string message;  // without its newline
};

struct CorpusFile {
  std::string file;
  std::string outcome_text;
  Outcome outcome;
};

// Names the file in test listings.
void PrintTo(const CorpusFile& row, std::ostream* out) {
  *out << row.file;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// "picture WxH LAYOUT", "refused: MESSAGE" or "either ...".
Outcome ParseOutcome(const std::string& text) {
  Outcome outcome;
  const std::string picture = "picture ", refused = "refused: ";
  if (text.rfind(picture, 0) == 0) {
    size_t size_end = text.find(' ', picture.size());
    if (size_end == std::string::npos) return outcome;
    char x;
    if (std::sscanf(text.c_str() + picture.size(), "%d%c%d", &outcome.width, &x, &outcome.height) !=
            3 ||
        x != 'x') {
      return outcome;
    }
    outcome.layout = text.substr(size_end + 1);
    if (outcome.layout.size() == 3) outcome.kind = Outcome::PICTURE;
  } else if (text.rfind(refused, 0) == 0) {
    outcome.kind = Outcome::REFUSED;
    outcome.message = text.substr(refused.size());
  } else if (text.rfind("either", 0) == 0) {
    outcome.kind = Outcome::EITHER;
  }
  return outcome;
}

std::vector<CorpusFile> ReadManifest() {
  std::ifstream in(CORPUS + "/MANIFEST.tsv");
  std::string line;
  if (!std::getline(in, line)) return {};
  std::vector<std::string> header = SplitTabs(line);
  auto column = [&](const std::string& name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  size_t file = column("file"), outcome = column("outcome");
  std::vector<CorpusFile> rows;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields = SplitTabs(line);
    CorpusFile row;
    if (file < fields.size()) row.file = fields[file];
    if (outcome < fields.size()) row.outcome_text = fields[outcome];
    row.outcome = ParseOutcome(row.outcome_text);
    rows.push_back(row);
  }
  return rows;
}

const std::vector<CorpusFile>& Manifest() {
  static const std::vector<CorpusFile> rows = ReadManifest();
  return rows;
}

std::vector<CorpusFile> Pictures() {
  std::vector<CorpusFile> pictures;
  for (const CorpusFile& row : Manifest()) {
    if (row.outcome.kind == Outcome::PICTURE) pictures.push_back(row);
  }
  return pictures;
}

std::string TestName(const ::testing::TestParamInfo<CorpusFile>& info) {
  std::string name = info.param.file;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// kestrix-decode with these arguments, run in the corpus folder so that the messages quote the
// bare file name, as the manifest does.
DecoderRun RunInCorpus(const std::vector<std::string>& arguments) {
  DecoderRun run = RunDecoder(arguments, {.folder = CORPUS});
  EXPECT_EQ(run.signal, 0) << "ended by a signal";
  EXPECT_FALSE(run.timed_out);
  return run;
}

bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

std::string Summary(const CorpusFile& row, int width, int height, bool half) {
  return row.file + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
         row.outcome.layout + (half ? " shrinked 2x" : "") + "\n";
}

TEST(CorpusManifest, ListsEveryJpegOfTheFolderWithAKnownOutcome) {
  SKIP_WITHOUT_TEST_DATA();
  std::set<std::string> on_disk, listed;
  if (DIR* folder = opendir(CORPUS.c_str())) {
    while (dirent* entry = readdir(folder)) {
      std::string name = entry->d_name;
      auto ends_with = [&](const std::string& end) {
        return name.size() > end.size() &&
               name.compare(name.size() - end.size(), end.size(), end) == 0;
      };
      if (ends_with(".jpg") || ends_with(".jpeg")) on_disk.insert(name);
    }
    closedir(folder);
  }
  ASSERT_FALSE(on_disk.empty()) << "no corpus at " << CORPUS;
  for (const CorpusFile& row : Manifest()) {
    listed.insert(row.file);
    EXPECT_NE(row.outcome.kind, Outcome::UNKNOWN) << row.file << ": " << row.outcome_text;
  }
  EXPECT_EQ(listed, on_disk);
}

class CorpusFileTest : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(CorpusFileTest, GivesItsOutcomeAtFullSize) {
  SKIP_WITHOUT_TEST_DATA();
  const CorpusFile& row = GetParam();
  DecoderRun run = RunInCorpus({"--size", "full", row.file});
  switch (row.outcome.kind) {
    case Outcome::PICTURE:
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, Summary(row, row.outcome.width, row.outcome.height, false));
      EXPECT_EQ(run.err, "");
      break;
    case Outcome::REFUSED: {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, row.outcome.message + "\n");
      // Asked for a BMP file, it still refuses, and makes none.
      std::string output = ScratchPath(row.file + ".bmp");
      DecoderRun writing = RunInCorpus({"--size", "full", row.file, output});
      EXPECT_EQ(writing.status, 1);
      EXPECT_EQ(writing.err, row.outcome.message + "\n");
      EXPECT_FALSE(FileExists(output));
      break;
    }
    case Outcome::EITHER:
      // A picture with its summary line, or one line of message and status 1.
      if (run.status == 0) {
        EXPECT_TRUE(IsOneLine(run.out) && run.out.rfind(row.file + " ", 0) == 0) << run.out;
        EXPECT_EQ(run.err, "");
      } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
        EXPECT_EQ(run.out, "");
      }
      break;
    case Outcome::UNKNOWN:
      FAIL() << "unknown outcome " << row.outcome_text;
  }
}

// Without the third-party files the suites have no case (CorpusManifest then says why).
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusFileTest);
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFileTest, ::testing::ValuesIn(Manifest()), TestName);

class CorpusPictureTest : public ::testing::TestWithParam<CorpusFile> {};

// The BMP file has the frame's size at full size, half of it (rounded up) at half size, and at
// automatic size half only for frames wider than 1100 or higher than 900 pixels.
TEST_P(CorpusPictureTest, WritesTheSizeOfEachSizeMode) {
  SKIP_WITHOUT_TEST_DATA();
  const CorpusFile& row = GetParam();
  int width = row.outcome.width, height = row.outcome.height;
  bool auto_half = width > 1100 || height > 900;
  struct Mode {
    std::string name;
    bool half;
  };
  for (const Mode& mode : {Mode{"full", false}, Mode{"half", true}, Mode{"auto", auto_half}}) {
    SCOPED_TRACE("--size " + mode.name);
    int expected_width = mode.half ? (width + 1) / 2 : width;
    int expected_height = mode.half ? (height + 1) / 2 : height;
    std::string output = ScratchPath(row.file + "." + mode.name + ".bmp");
    DecoderRun run = RunInCorpus({"--size", mode.name, row.file, output});
    EXPECT_EQ(run.status, 0) << run.err;
    BmpImage bmp = ReadBmp(output);
    std::remove(output.c_str());
    ASSERT_TRUE(bmp.complete()) << bmp.bytes.size() << " bytes";
    EXPECT_EQ(bmp.width(), expected_width);
    EXPECT_EQ(bmp.height(), expected_height);

    DecoderRun summary = RunInCorpus({"--size", mode.name, row.file});
    EXPECT_EQ(summary.out, Summary(row, expected_width, expected_height, mode.half));
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusPictureTest);
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPictureTest, ::testing::ValuesIn(Pictures()), TestName);

}  // namespace
