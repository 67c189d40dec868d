// SPDX-License-Identifier: MIT
// The rows' entry points in a scan without restart markers: found in pieces on any number of
// threads, they are those that one decode from the scan's start finds, in every sampling; data
// that ends short of the picture's MCUs, or without an end-of-image marker, is refused. (That
// the stripes made from them give the one-thread picture is the command line's test.)
#include "truecolour/entry_points.h"

#include <gtest/gtest.h>

#include "tests/support/bmp_image.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/pictures.h"

namespace {

// The library read to the first scan's header, over the file's bytes.
class HeaderReader {
 public:
  explicit HeaderReader(const Bytes& bytes) {
    library_.err = jpeg_std_error(&errors_);
    jpeg_create_decompress(&library_);
    jpeg_mem_src(&library_, bytes.data(), bytes.size());
    jpeg_read_header(&library_, TRUE);
    for (size_t i = 2; i + 3 < bytes.size() && data_start_ == 0; ++i)
      if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
        data_start_ = i + 2 + (size_t{bytes[i + 2]} << 8 | bytes[i + 3]);
  }
  ~HeaderReader() { jpeg_destroy_decompress(&library_); }
  const jpeg_decompress_struct& library() const { return library_; }
  size_t data_start() const { return data_start_; }
  // The picture's MCUs across and down.
  uint32_t Columns() const { return (library_.image_width + McuWidth() - 1) / McuWidth(); }
  uint32_t Rows() const { return (library_.image_height + McuHeight() - 1) / McuHeight(); }

 private:
  uint32_t McuWidth() const { return 8 * library_.max_h_samp_factor; }
  uint32_t McuHeight() const { return 8 * library_.max_v_samp_factor; }
  jpeg_decompress_struct library_{};
  jpeg_error_mgr errors_{};
  size_t data_start_ = 0;
};

bool FindEntries(const Bytes& bytes, int threads, ScanEntries* entries) {
  HeaderReader header(bytes);
  return TakeScanData(bytes.data() + header.data_start(), bytes.size() - header.data_start(),
                      entries) &&
         FindScanEntries(header.library(), header.Columns(), header.Rows(), threads, entries);
}

struct SamplingCase {
  const char* name;
  int channels;
  const char* options;
};

class EntryPointsTest : public ::testing::TestWithParam<SamplingCase> {};

TEST_P(EntryPointsTest, OnAnyNumberOfThreadsAreThoseOfOneDecodeFromTheStart) {
  // Some 300 KB of data: pieces for many threads, each of them starting at a guessed bit.
  Bytes bytes = ReadFileBytes(EncodeWithCjpeg(GeneratePicture(1203, 907, GetParam().channels),
                                              std::string("-quality 95 ") + GetParam().options,
                                              std::string("entries-") + GetParam().name + ".jpg"));
  ScanEntries one;
  ASSERT_TRUE(FindEntries(bytes, 1, &one));
  EXPECT_EQ(one.rows.front().bit, 0u);
  for (int threads : {2, 5, 16}) {
    ScanEntries many;
    ASSERT_TRUE(FindEntries(bytes, threads, &many)) << threads;
    ASSERT_EQ(many.rows.size(), one.rows.size());
    for (size_t row = 0; row < one.rows.size(); ++row) {
      ASSERT_EQ(many.rows[row].bit, one.rows[row].bit) << threads << " threads, row " << row;
      for (int c = 0; c < 4; ++c) ASSERT_EQ(many.rows[row].dc[c], one.rows[row].dc[c]) << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samplings, EntryPointsTest,
                         ::testing::Values(SamplingCase{"grey", 1, ""},
                                           SamplingCase{"s2x2", 3, "-sample 2x2"},
                                           SamplingCase{"s2x1", 3, "-sample 2x1"},
                                           SamplingCase{"s1x1", 3, "-sample 1x1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryPoints, DataShortOfThePictureOrWithoutAnEndOfImageIsRefused) {
  Bytes bytes = ReadFileBytes(
      EncodeWithCjpeg(GeneratePicture(640, 480, 3), "-quality 90", "entries-short.jpg"));
  Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  ScanEntries entries;
  EXPECT_FALSE(FindEntries(cut, 4, &entries)) << "no end-of-image marker";
  cut.insert(cut.end(), {0xFF, 0xD9});
  EXPECT_FALSE(FindEntries(cut, 4, &entries)) << "half the MCUs";
  EXPECT_TRUE(FindEntries(bytes, 4, &entries));
}

}  // namespace
