// SPDX-License-Identifier: MIT
// The progress shown in the caption during a decode: a new percentage every 64 output lines,
// truncated, with the messages served after every MCU row.
#include "tests/shell/viewer_fixture.h"

namespace {

struct ProgressCase {
  const char* name;
  int width, height;
  std::vector<std::string> captions;
};

const ProgressCase PROGRESS_CASES[] = {
    {"FourHundredEightyLines",
     640,
     480,
     {"Kestrix 1.1 <p.jpg 13%>", "Kestrix 1.1 <p.jpg 26%>", "Kestrix 1.1 <p.jpg 40%>",
      "Kestrix 1.1 <p.jpg 53%>", "Kestrix 1.1 <p.jpg 66%>", "Kestrix 1.1 <p.jpg 80%>",
      "Kestrix 1.1 <p.jpg 93%>"}},
    // The one update comes after the seventh of eight rows: 64 x 100 / 60.
    {"SixtyLines", 64, 60, {"Kestrix 1.1 <p.jpg 106%>"}},
    {"FiftySixLines", 64, 56, {}},
    // 128 of 300 lines is 42.67%, shown as 42%.
    {"ThreeHundredLines",
     64,
     300,
     {"Kestrix 1.1 <p.jpg 21%>", "Kestrix 1.1 <p.jpg 42%>", "Kestrix 1.1 <p.jpg 64%>",
      "Kestrix 1.1 <p.jpg 85%>"}},
};

class ProgressTest : public ViewerTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, CaptionShowsThePercentageEvery64Lines) {
  const ProgressCase& progress = GetParam();
  std::string path = AddGreyPicture("p.jpg", progress.width, progress.height);
  Run(path.c_str());
  EXPECT_EQ(ProgressCaptions(), progress.captions);
}

INSTANTIATE_TEST_SUITE_P(GreyAtFullSize, ProgressTest, ::testing::ValuesIn(PROGRESS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, MessagesAreServedAfterEveryMcuRow) {
  // A 480-line picture has 60 MCU rows; the pump runs after 59 of them.
  std::string path = AddGreyPicture("rows.jpg", 64, 480);
  int pumps = 0;
  for (int i = 0; i < 100; ++i) headless::WhenPeeking([&pumps] { ++pumps; });
  Run(path.c_str());
  EXPECT_EQ(pumps, 59);
}

}  // namespace
