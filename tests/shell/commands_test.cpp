// SPDX-License-Identifier: MIT
// The commands: the size items and Gray only with the decodes that follow them, the captions,
// the file from the command line and the open dialog, and failed decodes.
#include "decoder/decoder.h"
#include "platform/window/dialog.h"
#include "platform/window/user_input.h"
#include "platform/window/window_records.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "tests/shell/viewer_fixture.h"

namespace {

using CommandsTest = ViewerTest;

// A snapshot of the check marks, with the fields in the order of the item numbers 301, 302 and
// 303.
struct Checks {
  bool half, full, automatic;
};

// Takes six snapshots, one at the start and one after each of the five choices, so checks[i] for i
// from 1 belongs to the i-th size in the loop: checks[3] follows CMD_FULL_SIZE.
TEST_F(CommandsTest, OneSizeItemIsCheckedAtATimeAndTheNextDecodeUsesIt) {
  std::string path = AddGreyPicture("view.jpg", 800, 600);
  std::vector<Checks> checks;
  auto record = [&] { checks.push_back({Checked(301), Checked(302), Checked(303)}); };
  headless::WhenIdle(record);
  for (UINT size : {CMD_HALF_SIZE, CMD_AUTO_SIZE, CMD_FULL_SIZE, CMD_HALF_SIZE, CMD_FULL_SIZE}) {
    Choose(size);
    // Queued between the choice and Redraw, so the mark is seen to move before a decode uses the
    // new size.
    headless::WhenIdle(record);
    Choose(CMD_REDRAW);
  }
  Run(path.c_str());
  ASSERT_EQ(checks.size(), 6u);
  EXPECT_TRUE(checks[0].automatic && !checks[0].half && !checks[0].full);
  EXPECT_TRUE(checks[1].half && !checks[1].full && !checks[1].automatic);
  EXPECT_TRUE(checks[2].automatic && !checks[2].half && !checks[2].full);
  EXPECT_TRUE(checks[3].full && !checks[3].half && !checks[3].automatic);
  EXPECT_TRUE(checks[4].half && !checks[4].full && !checks[4].automatic);
  EXPECT_TRUE(checks[5].full && !checks[5].half && !checks[5].automatic);
  // One caption at the start and one for each Redraw. A size item that decoded by itself would add
  // captions and break the match. Automatic leaves 800x600 whole, so it reads the same as full
  // size here.
  const std::vector<std::string> expected = {
      "Kestrix 1.1 <view.jpg 800x600  Y >",  // automatic, at start
      "Kestrix 1.1 <view.jpg 400x300  Y > shrinked 2x",
      "Kestrix 1.1 <view.jpg 800x600  Y >",
      "Kestrix 1.1 <view.jpg 800x600  Y >",
      "Kestrix 1.1 <view.jpg 400x300  Y > shrinked 2x",
      "Kestrix 1.1 <view.jpg 800x600  Y >",
  };
  std::vector<std::string> captions;
  // Captions with a percentage show the progress of a decode; dropping them leaves one for each
  // picture shown.
  for (const std::string& caption : headless::Captions())
    if (caption.find('%') == std::string::npos) captions.push_back(caption);
  EXPECT_EQ(captions, expected);
}

TEST_F(CommandsTest, AutomaticSizeHalvesLargePictures) {
  AddColourPicture("PICS/SUNSET.JPG", 1101, 800);
  Run("PICS/SUNSET.JPG");
  EXPECT_EQ(Caption(), "Kestrix 1.1 <SUNSET.JPG 551x400 444> shrinked 2x");
}

TEST_F(CommandsTest, GrayOnlyTakesEffectAtTheNextRedraw) {
  std::string path = PhotoFile("colour.jpg", 160, 120, "-sample 2x1");
  // Both expected pictures are decoded before Run(), apart from the viewer, from the same file and
  // with the same automatic size; they differ in the grey option alone.
  Image colour = DecodeFile(path, 0, SIZE_AUTO);
  Image grey = DecodeFile(path, 1, SIZE_AUTO);
  Choose(CMD_GRAY_ONLY);
  headless::WhenIdle([&] {
    EXPECT_TRUE(Checked(CMD_GRAY_ONLY));
    EXPECT_TRUE(ShowsPicture(colour, 0, 0)) << "nothing changes before Redraw";
  });
  Choose(CMD_REDRAW);
  headless::WhenIdle([&] {
    EXPECT_TRUE(ShowsPicture(grey, 0, 0));
    // The caption still says 422 while the picture is grey: it names the layout stored in the
    // file, not the way it is shown.
    EXPECT_EQ(Caption(), "Kestrix 1.1 <colour.jpg 160x120 422>");
  });
  // The item is a toggle, so the second choice clears the mark and the last Redraw brings the
  // colour back.
  Choose(CMD_GRAY_ONLY);
  Choose(CMD_REDRAW);
  Run(path.c_str());
  EXPECT_FALSE(Checked(CMD_GRAY_ONLY));
  EXPECT_TRUE(ShowsPicture(colour, 0, 0));
}

struct CaptionCase {
  const char* path;
  int width, height;
  bool colour;
  const char* caption;
};

const CaptionCase CAPTION_CASES[] = {
    {"photo.jpg", 64, 48, false, "Kestrix 1.1 <photo.jpg 64x48  Y >"},
    {"/home/user/pictures/holidays.jpeg", 64, 48, true, "Kestrix 1.1 <holidays.jpe 64x48 444>"},
    {"/PICS/SUNSET.JPG", 1200, 800, true, "Kestrix 1.1 <SUNSET.JPG 600x400 444> shrinked 2x"},
    // A colon and a backslash are characters of a name, not separators of a path.
    {"12:30 sunset.jpg", 8, 8, false, "Kestrix 1.1 <12:30 su.jpg 8x8  Y >"},
    {"back\\slash.jpg", 8, 8, false, "Kestrix 1.1 <back\\sla.jpg 8x8  Y >"},
    {"folder.d/noextension", 8, 8, false, "Kestrix 1.1 <noextens 8x8  Y >"},
    {"très-été.photo.jpg", 8, 8, false, "Kestrix 1.1 <très-été.jpg 8x8  Y >"},
};

class CaptionTest : public ViewerTest, public ::testing::WithParamInterface<CaptionCase> {};

// A colour picture must be captioned 444 and a grey one Y, so the flag that picks the writer also
// decides the layout expected in the case's caption.
TEST_P(CaptionTest, NamesTheFileItsSizeAndLayout) {
  const CaptionCase& c = GetParam();
  if (c.colour)
    AddColourPicture(c.path, c.width, c.height);
  else
    AddGreyPicture(c.path, c.width, c.height);
  Run(c.path);
  EXPECT_EQ(Caption(), c.caption);
}

INSTANTIATE_TEST_SUITE_P(Paths, CaptionTest, ::testing::ValuesIn(CAPTION_CASES));

TEST_F(CommandsTest, TheCommandLineNamesTheWholePathWhateverItsLength) {
  // 163 characters with blanks in folder and file name: shell.path must keep them all, while the
  // caption shortens the stem to "some pic", its blank counted.
  std::string path = "/tmp/a folder with blanks/" + std::string(120, 'x') + "/some picture.jpg";
  AddGreyPicture(path, 16, 16);
  Run(path.c_str());
  EXPECT_EQ(shell.path, path);
  EXPECT_EQ(Caption(), "Kestrix 1.1 <some pic.jpg 16x16  Y >");
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(CommandsTest, TheOpenDialogOffersJpegFilesAndOpensTheChoice) {
  std::string first = AddGreyPicture("/pictures/first.jpg", 16, 16);
  std::string path = AddGreyPicture("/pictures/a very long name for a picture.jpg", 32, 32);
  OpenThroughDialog(first);
  OpenThroughDialog(path);
  Run();
  ASSERT_EQ(headless::OpenDialogs().size(), 2u);
  for (const auto& dialog : headless::OpenDialogs()) {
    EXPECT_EQ(dialog.owner, Window());
    // One pair of description and patterns; filter_index counts from 1, so 1 selects this pair.
    EXPECT_EQ(dialog.filter, (std::vector<std::string>{"JPEG (*.jpg)", "*.jpg;*.jpeg"}));
    EXPECT_EQ(dialog.filter_index, 1u);
    // No name to start with, though the second opens while the first file is the current one.
    EXPECT_EQ(dialog.file_at_start, "");
  }
  EXPECT_EQ(shell.path, path);
  EXPECT_EQ(Caption(), "Kestrix 1.1 <a very l.jpg 32x32  Y >");
}

// Where the open dialog starts: the folder of the picture last opened, however it was opened.
struct FolderCase {
  const char* name;
  const char* command_line;
  const char* dropped;  // or null
  // The expected initial_dir; empty when the path has no folder part.
  const char* folder;
};

// In the Root case the slash itself must stay, or the folder would look like that of a relative
// name. MissingFile shows that the path counts as last opened even though its decode fails.
const FolderCase FOLDER_CASES[] = {
    {"NoPictureYet", "", nullptr, ""},
    {"CommandLine", "/home/user/pictures/first.jpg", nullptr, "/home/user/pictures"},
    {"RelativeName", "first.jpg", nullptr, ""},
    {"RelativeFolder", "pictures/first.jpg", nullptr, "pictures"},
    {"Root", "/first.jpg", nullptr, "/"},
    {"Dropped", "/home/user/pictures/first.jpg", "/media/card/dropped.jpg", "/media/card"},
    {"MissingFile", "/gone/missing.jpg", nullptr, "/gone"},
};

class OpenFolderTest : public ViewerTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(OpenFolderTest, IsTheFolderOfThePictureLastOpened) {
  const FolderCase& c = GetParam();
  // The missing file must not be written, or its decode would succeed and the case would test
  // nothing new.
  if (std::string(c.command_line) != "/gone/missing.jpg") AddGreyPicture(c.command_line, 8, 8);
  if (c.dropped != nullptr) {
    AddGreyPicture(c.dropped, 8, 8);
    std::string dropped = c.dropped;
    headless::WhenIdle([dropped] { EXPECT_TRUE(UserDroppedFiles(Window(), {dropped})); });
  }
  // Queued after the drop, so the dialog opens when the dropped file is already the current one.
  // Cancelling is enough, as only the folder it starts in is checked.
  CancelOpenDialog();
  Run(c.command_line);
  ASSERT_EQ(headless::OpenDialogs().size(), 1u);
  EXPECT_EQ(headless::OpenDialogs()[0].initial_dir, c.folder);
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenFolderTest, ::testing::ValuesIn(FOLDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, TheNextOpenDialogStartsWhereTheLastChoiceWas) {
  std::string first = AddGreyPicture("/home/user/pictures/first.jpg", 8, 8);
  OpenThroughDialog(first);
  CancelOpenDialog();
  Run();
  // The first dialog opens with no file yet and so has no folder; the second starts from the first
  // one's choice.
  ASSERT_EQ(headless::OpenDialogs().size(), 2u);
  EXPECT_EQ(headless::OpenDialogs()[0].initial_dir, "");
  EXPECT_EQ(headless::OpenDialogs()[1].initial_dir, "/home/user/pictures");
}

TEST_F(CommandsTest, ACancelledOpenDialogKeepsThePathAndThePicture) {
  std::string path = AddGreyPicture("first.jpg", 40, 30);
  OpenThroughDialog(path);
  CancelOpenDialog();
  // Redraw decodes from the stored path, so a path lost by cancelling would show up as a message
  // box below.
  Choose(CMD_REDRAW);
  Run();
  EXPECT_EQ(headless::OpenDialogs().size(), 2u);
  EXPECT_EQ(shell.path, path);
  EXPECT_NE(display.image, nullptr);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_EQ(Caption(), "Kestrix 1.1 <first.jpg 40x30  Y >");
}

TEST_F(CommandsTest, AFailedDecodeShowsTheMessageAndKeepsTheWindow) {
  std::string good = AddGreyPicture("good.jpg", 200, 100);
  std::string bad = AddFile("bad.jpg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});
  OpenThroughDialog(good);
  RECT before{};
  // Has to stay between the two opens: it measures the window as fitted to the good picture, which
  // the failed decode must not resize.
  headless::WhenIdle([&] { before = WindowRect(); });
  OpenThroughDialog(bad);
  Run();
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  const auto& box = headless::MessageBoxes()[0];
  EXPECT_EQ(box.owner, Window());
  EXPECT_EQ(box.text, "bad.jpg doesn't look like a JPEG...\n");
  EXPECT_EQ(box.title, "Kestrix 1.1");
  EXPECT_EQ(box.style, MB_OK);
  EXPECT_EQ(display.image, nullptr);
  RECT after = WindowRect();
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  // A failed decode leaves the caption of the last good picture, although display.image is already
  // null.
  EXPECT_EQ(Caption(), "Kestrix 1.1 <good.jpg 200x100  Y >");
  // The window no longer shows the freed picture: only the background.
  EXPECT_EQ(headless::ClientPixel(Window(), 10, 10), 0xFFFFFFFFu);
}

TEST_F(CommandsTest, RedrawWithNoFileSaysTheFileCannotBeOpened) {
  Choose(CMD_REDRAW);
  Run();
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Can't open ...\n");
  EXPECT_EQ(Caption(), "Kestrix 1.1");
  EXPECT_EQ(WindowRect().right - WindowRect().left, 512);
  EXPECT_EQ(WindowRect().bottom - WindowRect().top, 128);
}

TEST_F(CommandsTest, TheAboutBoxOpensAndClosesWithOkOrCancel) {
  std::vector<HWND> dialogs;
  HWND window = nullptr;
  // Kept for the owner check after Run(), when CMD_EXIT has closed the window.
  headless::WhenIdle([&window] { window = Window(); });
  for (int button : {IDOK, IDCANCEL}) {
    Choose(CMD_ABOUT);
    // The dialog is modal, so the button is pressed from this handler while the dialog's own loop
    // runs.
    headless::WhenDialogOpens([&dialogs, button](HWND dialog) {
      dialogs.push_back(dialog);
      UserPressedDialogButton(dialog, button);
    });
    // Had the button not ended the dialog, this would run inside its modal loop.
    headless::WhenIdle([&dialogs, button] {
      EXPECT_FALSE(IsWindow(dialogs.back())) << "button " << button;
      EXPECT_TRUE(FindWindowRecord(Window())->enabled) << "button " << button;
    });
  }
  Choose(CMD_EXIT);
  Run();
  // The loop has to end through CMD_EXIT; if the script had run out instead, the command did not
  // close the window.
  EXPECT_FALSE(headless::ScriptRanOut());
  ASSERT_EQ(headless::Dialogs().size(), 2u);
  EXPECT_EQ(headless::Dialogs()[0].name, "AboutKestrix");
  EXPECT_EQ(headless::Dialogs()[0].owner, window);
  EXPECT_EQ(headless::Dialogs()[0].texts,
            (std::vector<std::string>{"kestrix", "Kestrix   version 1.1", "OK"}));
}

TEST_F(CommandsTest, ShortcutsOpenAndRedraw) {
  std::string path = AddGreyPicture("keys.jpg", 24, 24);
  headless::WhenIdle([path] {
    // The answer must be in place before the key, since the dialog opens and waits for it while
    // the key is handled.
    headless::AnswerOpenDialog(path);
    UserPressedKey(Window(), 'O', MK_CONTROL);
  });
  headless::WhenIdle([] { UserPressedKey(Window(), VK_F5, 0); });
  // O without Ctrl must do nothing, which the count of one dialog below confirms.
  headless::WhenIdle([] { UserPressedKey(Window(), 'O', 0); });
  Run();
  EXPECT_EQ(headless::OpenDialogs().size(), 1u);
  // Counts finished decodes by their exact caption, which leaves out the progress ones: one from
  // Ctrl+O and one from F5 make 2.
  int decodes = 0;
  for (const std::string& caption : headless::Captions())
    decodes += caption == "Kestrix 1.1 <keys.jpg 24x24  Y >";
  EXPECT_EQ(decodes, 2);
}

}  // namespace
