// SPDX-License-Identifier: MIT
// The true-colour decode in stripes, in process, with restart markers and without: the calling
// thread only shows the stripes' progress, each percentage once, and a stop asked meanwhile ends
// the decode as the library's own stop does; the picture is the one-thread decode's. Run under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>

#include "decoder/decoder.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "tests/support/bmp_image.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/pictures.h"
#include "tests/support/recorded_progress.h"
#include "tests/support/true_colour_pictures.h"
#include "truecolour/true_colour.h"

namespace {

// A decode with progress to show, as in a window: the recording progress.
TrueColourPicture DecodeWithWindow(const Bytes& bytes, int threads) {
  SetDecodeThreads(threads);
  RegisterMemoryFile("stripes.jpg", bytes.data(), bytes.size());
  TrueColourPicture picture =
      DecodeTrueColourFile(RecordingProgress(), "stripes.jpg", 0, SIZE_FULL);
  ForgetMemoryFile("stripes.jpg");
  SetDecodeThreads(0);
  return picture;
}

std::vector<uint8_t> BlockBytes(HGLOBAL image) {
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(image));
  std::vector<uint8_t> copy(bytes, bytes + GlobalSize(image));
  GlobalUnlock(image);
  return copy;
}

Bytes StripedFile(const std::string& options = "-restart 1") {
  return ReadFileBytes(
      EncodeWithCjpeg(GeneratePicture(640, 960, 3), "-quality 90 " + options, "stripes.jpg"));
}

class TrueColourStripes : public ::testing::TestWithParam<const char*> {};

// With restart markers, and without (each stripe from its first row's entry point).
TEST_P(TrueColourStripes, WithAWindowTheProgressIsShownAndThePictureIsTheOneThreadOne) {
  Bytes jpeg = StripedFile(GetParam());
  TrueColourPicture one = DecodeWithWindow(jpeg, 1);
  ASSERT_NE(one.image, nullptr) << one.message;
  RecordedProgress().clear();
  TrueColourPicture striped = DecodeWithWindow(jpeg, 8);
  ASSERT_NE(striped.image, nullptr) << striped.message;
  EXPECT_EQ(striped.warning, "");
  EXPECT_TRUE(BlockBytes(striped.image) == BlockBytes(one.image));
  // Each percentage shown at most once, never going back.
  std::vector<int> shown;
  for (const ProgressCall& call : RecordedProgress())
    if ((call.total - call.remaining) % 64 == 0)
      shown.push_back((call.total - call.remaining) * 100 / call.total);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << "a repeat";
  GlobalFree(one.image);
  GlobalFree(striped.image);
}

TEST_P(TrueColourStripes, AStopAskedWhileTheStripesDecodeEndsTheDecodeAndFreesItsPicture) {
  Bytes jpeg = StripedFile(GetParam());
  RecordedProgress().clear();
  StopAtProgressCall(1);
  TrueColourPicture stopped = DecodeWithWindow(jpeg, 8);
  StopAtProgressCall(0);
  EXPECT_EQ(stopped.image, nullptr);
  EXPECT_EQ(stopped.message, "stripes.jpg: the decode was stopped\n");
  EXPECT_EQ(RecordedProgress().size(), 1u) << "no progress after the stop";
  EXPECT_EQ(GlobalBlocksInUse(), 0);
  // The next decode forgets the request.
  TrueColourPicture next = DecodeWithWindow(jpeg, 8);
  EXPECT_NE(next.image, nullptr);
  GlobalFree(next.image);
}

INSTANTIATE_TEST_SUITE_P(Files, TrueColourStripes, ::testing::Values("-restart 1", ""),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "RestartMarkers" : "NoMarkers");
                         });

}  // namespace
