// SPDX-License-Identifier: MIT
// The read-ahead, in both views: the next picture in the direction of the last step is decoded
// in the background and shown at once when stepped onto, the same picture a decode then gives;
// an option changed or the file rewritten drops it; a file that fails ahead tells its message
// when stepped onto; closing or stepping during a read-ahead leaves nothing behind.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "decoder/decoder.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/picture/current_picture.h"
#include "shell/picture/picture_source.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"
#include "shell/true_colour_view.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/pictures.h"

namespace {

class ReadAheadTest : public ViewerTest {
 public:
  // On one thread a decode shows its progress in the caption however small the picture, which
  // tells a step that decodes from one that shows a picture read ahead.
  void SetUp() override {
    ViewerTest::SetUp();
    SetDecodeThreads(1);
  }
  void TearDown() override {
    ViewerTest::TearDown();
    SetDecodeThreads(0);
  }

  // Colour pictures a, b, c... in a fresh folder; the path of a.
  std::string MakePictures(const std::string& folder, int count) {
    MakeFolder(folder);
    for (char name = 'a'; name < 'a' + count; ++name)
      Encode(std::string(1, name) + ".jpg", 320, 240);
    return folder_ + "/a.jpg";
  }
  std::string Encode(const std::string& name, int width, int height) {
    return EncodeWithCjpeg(GeneratePicture(width, height, 3), "", FolderName() + "/" + name);
  }
  std::string FolderName() const { return folder_.substr(TestFolder().size() + 1); }

  // Changes a byte of the file's entropy-coded data in place, then sets its modification time
  // back to what it was.
  void RewriteKeepingSizeAndTime(const std::string& name) const {
    std::string path = folder_ + "/" + name;
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    long middle = static_cast<long>(before.st_size) * 3 / 4;
    std::fseek(file, middle, SEEK_SET);
    int byte = std::fgetc(file);
    std::fseek(file, middle, SEEK_SET);
    std::fputc(byte == 0x12 ? 0x34 : 0x12, file);
    std::fclose(file);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }

  // Waits, polling, until the read-ahead of `name` has finished.
  void WaitForReadAheadOf(const std::string& name) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ReadAheadState state = ReadAheadNow();
    while (!state.finished && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      state = ReadAheadNow();
    }
    EXPECT_EQ(state.path, folder_ + "/" + name);
    EXPECT_TRUE(state.finished);
  }
  void WaitForReadAheadOfWhenIdle(const std::string& name) {
    headless::WhenIdle([this, name] { WaitForReadAheadOf(name); });
  }

  // The captions from the `from`th on that show the decode of `name` under way, in either view.
  static int ProgressCaptionsOf(const std::string& name, size_t from) {
    int count = 0;
    const std::vector<std::string>& captions = headless::Captions();
    for (size_t i = from; i < captions.size(); ++i) {
      const std::string& caption = captions[i];
      bool kestrix = caption.find("<" + name + " ") != std::string::npos && caption.size() >= 2 &&
                     caption.compare(caption.size() - 2, 2, "%>") == 0;
      bool true_colour =
          caption.rfind(name + " (", 0) == 0 && caption.find(" loading ") != std::string::npos;
      if (kestrix || true_colour) ++count;
    }
    return count;
  }
};

// Each view reads ahead in its own kind, and its captions for a and b.
struct ViewCase {
  const char* name;
  bool true_colour;
  const char* a_caption;
  const char* b_caption;
};

class ReadAheadViewTest : public ReadAheadTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ReadAheadViewTest, AStepOntoThePictureReadAheadShowsItAtOnceAsADecodeWould) {
  std::string a = MakePictures(std::string("ahead-") + GetParam().name, 4);
  viewer.true_colour_option = GetParam().true_colour ? 1 : 0;
  WaitForReadAheadOfWhenIdle("b.jpg");
  size_t captions_before_b = 0;
  headless::WhenIdle([&] {
    captions_before_b = headless::Captions().size();
    Key(VK_SPACE);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(Caption(), GetParam().b_caption);
    EXPECT_EQ(ProgressCaptionsOf("b.jpg", captions_before_b), 0) << "no decode to show";
  });
  // Forward from b, c is read ahead; a step back onto a decodes it, and then the one before a,
  // d, is read ahead.
  WaitForReadAheadOfWhenIdle("c.jpg");
  headless::WhenIdle([&] {
    // b is the same picture as a decode of the file now gives (with no read-ahead under way:
    // one decode at a time).
    PictureRequest request{false, shell.path, 0, SIZE_AUTO, {}};
    if (GetParam().true_colour) request = TrueColourRequestFor(Window(), shell.path, SIZE_AUTO);
    HGLOBAL decoded = DecodePicture(request, nullptr).picture.image;
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(GlobalSize(decoded), GlobalSize(display.image));
    EXPECT_EQ(std::memcmp(GlobalLock(decoded), GlobalLock(display.image), GlobalSize(decoded)), 0);
    GlobalUnlock(display.image);
    GlobalUnlock(decoded);
    GlobalFree(decoded);
  });
  size_t captions_before_back = 0;
  headless::WhenIdle([&] {
    captions_before_back = headless::Captions().size();
    Key(VK_BACK);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(Caption(), GetParam().a_caption);
    EXPECT_GT(ProgressCaptionsOf("a.jpg", captions_before_back), 0);
  });
  WaitForReadAheadOfWhenIdle("d.jpg");
  Run(a.c_str());
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ReadAheadViewTest,
    ::testing::Values(ViewCase{"TrueColour", true, "a.jpg (1/4) 320x240 4:2:0 - Kestrix",
                               "b.jpg (2/4) 320x240 4:2:0 - Kestrix"},
                      ViewCase{"Kestrix", false, "Kestrix 1.1 <a.jpg 320x240 411>",
                               "Kestrix 1.1 <b.jpg 320x240 411>"}),
    [](const auto& info) { return std::string(info.param.name); });

// What changes between the read-ahead of b and the step onto it, and what the step then shows.
struct ChangeCase {
  const char* name;
  std::function<void(ReadAheadTest*)> change;
  const char* caption;
  int bits;  // per pixel
};

class ReadAheadChangeTest : public ReadAheadTest,
                            public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ReadAheadChangeTest, DropsThePictureReadAheadAndTheStepDecodesTheFile) {
  std::string a = MakePictures(std::string("change-") + GetParam().name, 3);
  viewer.true_colour_option = 1;
  WaitForReadAheadOfWhenIdle("b.jpg");
  size_t captions_before_b = 0;
  headless::WhenIdle([&] {
    GetParam().change(this);
    captions_before_b = headless::Captions().size();
    Key(VK_SPACE);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(Caption(), GetParam().caption);
    EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(GlobalLock(display.image))->biBitCount,
              GetParam().bits);
    GlobalUnlock(display.image);
    EXPECT_GT(ProgressCaptionsOf("b.jpg", captions_before_b), 0) << "decoded on the step";
  });
  Run(a.c_str());
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReadAheadChangeTest,
    ::testing::Values(
        ChangeCase{"GreyOption",
                   [](ReadAheadTest*) {
                     EXPECT_TRUE(UserChoseMenuItem(ViewerTest::Window(), CMD_GRAY_ONLY));
                   },
                   "b.jpg (2/3) 320x240 4:2:0 - Kestrix", 8},
        ChangeCase{"SizeOption",
                   [](ReadAheadTest*) {
                     EXPECT_TRUE(UserChoseMenuItem(ViewerTest::Window(), CMD_HALF_SIZE));
                   },
                   "b.jpg (2/3) 320x240 4:2:0 50% - Kestrix", 24},
        ChangeCase{"FileRewritten", [](ReadAheadTest* test) { test->Encode("b.jpg", 96, 64); },
                   "b.jpg (2/3) 96x64 4:2:0 - Kestrix", 24},
        // Rewritten in place with other bytes of the same size, and its modification time set
        // back as a copy that keeps times sets it: only the inode's change time tells.
        ChangeCase{"RewrittenWithTheSameSizeAndTime",
                   [](ReadAheadTest* test) { test->RewriteKeepingSizeAndTime("b.jpg"); },
                   "b.jpg (2/3) 320x240 4:2:0 - Kestrix", 24}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-ahead shows no message; the step onto the file tells it as the view does: in the
// window in true colour, in a box in the 1.1 view.
TEST_P(ReadAheadViewTest, AFileThatFailsAheadTellsItsMessageWhenSteppedOnto) {
  MakeFolder(std::string("fails-ahead-") + GetParam().name);
  std::string a = Encode("a.jpg", 64, 48);
  std::string b = WriteInFolder("b.jpg", {0xFF, 0xD8, 0xFF, 0xDB, 0x00});
  viewer.true_colour_option = GetParam().true_colour ? 1 : 0;
  WaitForReadAheadOfWhenIdle("b.jpg");
  headless::WhenIdle([] {
    EXPECT_TRUE(headless::MessageBoxes().empty());
    Key(VK_SPACE);
  });
  headless::WhenIdle([&] {
    EXPECT_EQ(shell.path, b);
    EXPECT_EQ(display.image, nullptr);
    if (GetParam().true_colour) {
      EXPECT_EQ(shown_picture.failure.rfind(b + ": ", 0), 0u) << shown_picture.failure;
      EXPECT_TRUE(headless::MessageBoxes().empty());
    } else {
      ASSERT_EQ(headless::MessageBoxes().size(), 1u);
      EXPECT_NE(headless::MessageBoxes()[0].text.find(b), std::string::npos);
    }
  });
  Run(a.c_str());
  EXPECT_EQ(headless::IdleStepsLeft(), 0u);
}

// Steps, option changes and drops as fast as the viewer takes them, read-aheads under way or
// not, and then the window closed: nothing is left allocated or open, whenever each read-ahead
// stood.
enum class Hurry { NEXT, BACK, GREY, VIEW, DROP };

struct HurryCase {
  const char* name;
  bool true_colour;
  std::vector<Hurry> actions;
};

class ReadAheadHurryTest : public ReadAheadTest, public ::testing::WithParamInterface<HurryCase> {
 protected:
  void Do(Hurry action) const {
    switch (action) {
      case Hurry::NEXT:
        Key(VK_SPACE);
        break;
      case Hurry::BACK:
        Key(VK_BACK);
        break;
      case Hurry::GREY:
        UserChoseMenuItem(Window(), CMD_GRAY_ONLY);
        break;
      case Hurry::VIEW:
        UserChoseMenuItem(Window(), CMD_TRUE_COLOUR);
        break;
      case Hurry::DROP:
        UserDroppedFiles(Window(), {folder_ + "/c.jpg"});
        break;
    }
  }
};

TEST_P(ReadAheadHurryTest, LeavesNothingBehindWhenTheWindowCloses) {
  SetDecodeThreads(0);  // the pictures in stripes, as the viewer decodes them
  MakeFolder(std::string("hurry-") + GetParam().name);
  std::string a = Encode("a.jpg", 64, 48);
  Encode("b.jpg", 1600, 1200);
  Encode("c.jpg", 1200, 1600);
  viewer.true_colour_option = GetParam().true_colour ? 1 : 0;
  for (Hurry action : GetParam().actions) {
    headless::WhenPeeking([this, action] { Do(action); });
    headless::WhenIdle([this, action] { Do(action); });
  }
  headless::WhenIdle([] { Key('Q', MK_CONTROL); });
  EXPECT_EQ(Run(a.c_str()), 0);
  EXPECT_FALSE(IsWindow(Window()));
  EXPECT_EQ(ReadAheadNow().path, "");
  // Dropped, read-aheads end on their own.
  WaitForPictureThreads();
  EXPECT_EQ(GlobalBlocksInUse(), 0);
  EXPECT_EQ(InputFilesOpen(), 0);
}

using enum Hurry;
INSTANTIATE_TEST_SUITE_P(
    Actions, ReadAheadHurryTest,
    ::testing::Values(HurryCase{"CloseAtOnce", true, {}}, HurryCase{"StepOntoIt", true, {NEXT}},
                      HurryCase{"BackAndForth", true, {NEXT, BACK, NEXT, NEXT, BACK, NEXT}},
                      HurryCase{"KestrixBackAndForth", false, {NEXT, BACK, NEXT, NEXT, BACK}},
                      HurryCase{"OptionsAndDrops", true, {NEXT, GREY, BACK, DROP, VIEW, NEXT}},
                      HurryCase{"KestrixOptionsAndDrops", false, {NEXT, DROP, GREY, VIEW, BACK}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
