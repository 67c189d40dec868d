// SPDX-License-Identifier: MIT
#include "tests/shell/viewer_fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/window/menu.h"
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "shell/display.h"
#include "shell/picture/current_picture.h"
#include "shell/picture/picture_source.h"
#include "shell/remembered_choices.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_files.h"

namespace {

// Packed the way PixelOf packs a colour, so the two can be compared directly. ShowsPicture expects
// it wherever the client area reaches past the picture.
constexpr uint32_t WHITE = 0xFFFFFFFFu;

}  // namespace

// The top byte is always 0xFF, then the three channels follow in order: {255, 128, 0} gives
// 0xFFFF8000.
uint32_t PixelOf(const std::array<uint8_t, 3>& rgb) {
  return 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

void ViewerTest::SetUp() {
  headless::Reset();
  shell = ShellState{};
  viewer = ViewerState{};
  display = DisplayState{};
  FailAllocations(0, 0);
}

void ViewerTest::TearDown() {
  // Before the memory files go: a decode or a read-ahead may be reading one. Everything still
  // under way is told to stop, the files held let go, and every thread waited for.
  EndCurrentPicture();
  ReleaseHeldFiles();
  WaitForPictureThreads();
  StopRememberingChoices();
  // Has to come before display is overwritten below, which would lose the only handle this
  // function has to the block.
  if (display.image != nullptr) GlobalFree(display.image);
  display = DisplayState{};
  headless::Reset();
  for (const auto& [path, bytes] : files_) ForgetMemoryFile(path.c_str());
}

std::string ViewerTest::AddFile(const std::string& path, Bytes bytes) {
  // A path may be added twice. The old registration goes first, because the assignment below
  // replaces the bytes it was made with.
  ForgetMemoryFile(path.c_str());
  // files_ owns the bytes for the rest of the test, and the registration is given a pointer into
  // them, so an entry must not be changed or erased while its path is registered.
  Bytes& stored = files_[path] = std::move(bytes);
  RegisterMemoryFile(path.c_str(), stored.data(), stored.size());
  return path;
}

std::string ViewerTest::AddGreyPicture(const std::string& path, int width, int height) {
  return AddFile(path, FlatPicture(width, height, {{1, 1, 1, 0}}, 100));
}

std::string ViewerTest::AddColourPicture(const std::string& path, int width, int height) {
  return AddFile(path, FlatPicture(width, height, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}));
}

std::string ViewerTest::PhotoFile(const std::string& name, int width, int height,
                                  const std::string& options) {
  // The space after 90 keeps the caller's options from running into the number.
  return EncodeWithCjpeg(GeneratePicture(width, height, 3), "-quality 90 " + options, name);
}

// Empties the folder if an earlier run left one, and makes it the target of later WriteInFolder
// calls.
std::string ViewerTest::MakeFolder(const std::string& name) {
  folder_name_ = name;
  folder_ = ScratchPath(name);
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  return folder_;
}

// Needs MakeFolder first. The path is built from the folder's name, not from folder_: "album" and
// "a.jpg" give "album/a.jpg".
std::string ViewerTest::WriteInFolder(const std::string& name, const Bytes& bytes) {
  return WriteScratchFile(folder_name_ + "/" + name, bytes);
}

void ViewerTest::WaitForPictureThreads() {
  if (!WaitUntil([] { return PictureThreadsEnded(std::chrono::milliseconds(5)); }))
    ADD_FAILURE() << "a picture's thread never ended";
}

// Tests the condition before anything else, so one that already holds costs no sleep. The 30
// second limit is checked only between calls to done, so it cannot interrupt one that blocks.
bool ViewerTest::WaitUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    headless::LetThreadsGoOn();
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ViewerTest::Key(UINT key, UINT modifiers) {
  UserPressedKey(Window(), key, modifiers);
}

// The key is captured by value because the lambda may run after this function has returned.
void ViewerTest::KeyWhenIdle(UINT key, UINT modifiers) {
  headless::WhenIdle([key, modifiers] { Key(key, modifiers); });
}

// Returns only once WinMain does, so whatever should happen while the program runs must be queued
// beforehand, as Choose and KeyWhenIdle do.
int ViewerTest::Run(const char* command_line) {
  return WinMain(&KESTRIX_INSTANCE, nullptr, command_line, SW_SHOWNORMAL);
}

void ViewerTest::Choose(UINT command) {
  headless::WhenIdle([command] { EXPECT_TRUE(UserChoseMenuItem(Window(), command)) << command; });
}

void ViewerTest::OpenThroughDialog(const std::string& path) {
  headless::WhenIdle([path] {
    // The answer is set before the command is chosen, so that it is ready when the dialog asks for
    // it.
    headless::AnswerOpenDialog(path);
    EXPECT_TRUE(UserChoseMenuItem(Window(), CMD_OPEN));
  });
}

void ViewerTest::CancelOpenDialog() {
  headless::WhenIdle([] {
    headless::AnswerOpenDialog(std::nullopt);
    EXPECT_TRUE(UserChoseMenuItem(Window(), CMD_OPEN));
  });
}

std::string ViewerTest::Caption() {
  char text[512];
  GetWindowText(Window(), text, sizeof text);
  return text;
}

RECT ViewerTest::WindowRect() {
  RECT rect{};
  GetWindowRect(Window(), &rect);
  return rect;
}

RECT ViewerTest::ClientRect() {
  RECT rect{};
  GetClientRect(Window(), &rect);
  return rect;
}

bool ViewerTest::Checked(UINT command) {
  return GetMenuState(GetMenu(Window()), command, MF_BYCOMMAND) & MF_CHECKED;
}

bool ViewerTest::EnabledByPosition(UINT position) {
  return !(GetMenuState(GetMenu(Window()), position, MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED));
}

bool ViewerTest::CloseEnabled() {
  // FALSE asks for the window's own system menu as it stands; TRUE would reset it to the default.
  return IsMenuCommandEnabled(GetSystemMenu(Window(), FALSE), SC_CLOSE);
}

ViewerTest::Bar ViewerTest::ScrollBar(int bar) {
  Bar state{};
  GetScrollRange(Window(), bar, &state.min, &state.max);
  state.pos = GetScrollPos(Window(), bar);
  return state;
}

std::vector<std::string> ViewerTest::ProgressCaptions() {
  std::vector<std::string> progress;
  // Any caption with a percent sign counts, so a picture whose name contains one would be picked
  // up too.
  for (const std::string& caption : headless::Captions())
    if (caption.find('%') != std::string::npos) progress.push_back(caption);
  return progress;
}

::testing::AssertionResult ViewerTest::ShowsPicture(const Image& picture, int hpos, int vpos) {
  // Scrolling moves the picture the opposite way: with hpos 10 its left edge is at -10, and client
  // column 0 shows picture column 10.
  return ShowsPictureAt(picture, -hpos, -vpos, WHITE);
}

::testing::AssertionResult ViewerTest::ShowsPictureAt(const Image& picture, int left, int top,
                                                      uint32_t background) {
  return ShowsPixels([&](int x, int y) {
    int px = x - left, py = y - top;
    // Guards the At call below. With left 20 and a width of 100, columns 20 to 119 show the
    // picture, while 19 and 120 are background.
    bool inside = px >= 0 && py >= 0 && px < picture.width() && py < picture.height();
    return inside ? PixelOf(picture.Colour(picture.At(px, py))) : background;
  });
}

::testing::AssertionResult ViewerTest::ShowsPixels(
    const std::function<uint32_t(int x, int y)>& expected_at) {
  RECT client = ClientRect();
  // Goes row by row and stops at the first difference. An empty client area compares nothing and
  // succeeds.
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      uint32_t expected = expected_at(x, y);
      uint32_t shown = headless::ClientPixel(Window(), x, y);
      if (shown != expected)
        return ::testing::AssertionFailure() << "client pixel (" << x << ", " << y << ") is "
                                             << std::hex << shown << ", expected " << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

// GoogleTest uses this to print a Bar in a failed comparison, for example {range 0..100, pos 20}.
std::ostream& operator<<(std::ostream& out, const ViewerTest::Bar& bar) {
  return out << "{range " << bar.min << ".." << bar.max << ", pos " << bar.pos << "}";
}
