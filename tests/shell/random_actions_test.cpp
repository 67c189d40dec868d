// SPDX-License-Identifier: MIT
// The viewer driven by seeded random sequences of user actions: menu commands, accelerators,
// keys, the wheel, scroll-bar clicks and drags, resizes, moves, minimising, maximising, drops,
// close requests, the About box and open dialogs answered with good, damaged, missing and slow
// files, with a window manager that answers at once or late; and, in sequences of their own, the
// keys of browsing, full screen, zoom and quitting, drags of the picture and Ctrl+wheel. Actions
// come in batches, as a real backend hands them over, also while a decode runs and while the next
// picture is read ahead. After every
// step the window must be in one of the main window's states (no picture, decoding, showing a
// picture) with consistent menus, caption, picture and scroll bars, a picture that fits shown whole
// right after its fit; at the end Exit must end the program with nothing left allocated. A failing
// seed is printed with the steps it took; keep it in REGRESSION_SEEDS. KESTRIX_RANDOM_SEED=N runs
// seed N alone (with its steps printed). The long mode: KESTRIX_RANDOM_SEEDS=N runs N seeds in each
// of the twelve blocks instead of 40, and KESTRIX_RANDOM_STEPS=N makes each sequence N batches of
// actions instead of 30; among its files are then also a FIFO and a file whose open never
// returns (as on a file system that stops answering) until the sequence ends. The steps taken in
// all are reported at the end.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "decoder/decoder.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/window/dialog.h"
#include "platform/window/drop_files.h"
#include "platform/window/menu.h"
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"
#include "platform/window/window_records.h"
#include "shell/display.h"
#include "shell/information.h"
#include "shell/picture/current_picture.h"
#include "shell/picture/picture_source.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"
#include "tests/shell/viewer_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/true_colour_pictures.h"

namespace {

constexpr int FINISH_TRIES = 20;  // idle steps in which Exit must end the program
constexpr uint32_t SEED_BLOCKS = 6;

// A count from the environment, or `fallback` where it is not set or not a number above 0.
uint32_t CountFromEnvironment(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  unsigned long count = text != nullptr ? std::strtoul(text, nullptr, 10) : 0;
  return count > 0 && count <= 10000000 ? static_cast<uint32_t>(count) : fallback;
}

// Idle steps of user actions in one sequence, and seeds in each block.
const uint32_t BATCHES = CountFromEnvironment("KESTRIX_RANDOM_STEPS", 30);
const uint32_t SEEDS_PER_BLOCK = CountFromEnvironment("KESTRIX_RANDOM_SEEDS", 40);

// The sequences run and the actions taken in all, reported when the tests end.
long sequences_run = 0;
long actions_taken = 0;

class ActionReport : public ::testing::Environment {
 public:
  void TearDown() override {
    if (sequences_run > 0)
      std::cout << "random actions: " << sequences_run << " sequences, " << actions_taken
                << " actions" << std::endl;
  }
};
::testing::Environment* const action_report = ::testing::AddGlobalTestEnvironment(new ActionReport);
// Seeds that found faults; each runs in every test run. 1: a maximised window sized to a new
// picture; 2: a small picture's window narrower than its menu bar; 10: Redraw queued with a
// Redraw, a second decode inside the first; 27: the same, whose end enabled the menus during the
// first; 30: Exit and a drop in one batch, the drop never released; 49: a window manager's late
// answer leaving scroll bars on a picture that fits; 61: Close queued with a Redraw, the window
// destroyed during the decode and its menus used after it (a crash).
// Seeds that found faults, with the kind of sequence and its batches of actions.
struct RegressionSeed {
  uint32_t seed;
  bool browsing;
  uint32_t batches;
};
constexpr RegressionSeed REGRESSION_SEEDS[] = {
    {1, false, 30},  {2, false, 30},  {10, false, 30},   {27, false, 30}, {30, false, 30},
    {49, false, 30}, {61, false, 30}, {3768, false, 60}, {787, true, 60},
};

constexpr uint32_t WHITE = 0xFFFFFFFFu;

// The files the actions choose from, in a folder of the test folder: their bytes in memory, and
// empty files of their names on disk for the browsing keys to find (none for the missing one).
enum FileKind {
  GOOD_GREY,
  GOOD_COLOUR,
  LARGE,
  SLOW,
  DAMAGED,
  NOT_JPEG,
  MISSING,
  FIFO,  // the long mode's two
  HELD,
  FILE_KINDS
};
const bool LONG_MODE = std::getenv("KESTRIX_RANDOM_SEEDS") != nullptr;
// The kinds that the actions choose from.
const int KINDS_IN_USE = LONG_MODE ? FILE_KINDS : MISSING + 1;
const char* const FILE_NAMES[FILE_KINDS] = {"grey.jpg",     "colour.jpg", "large.jpg",
                                            "slow one.jpg", "cut.jpg",    "text.jpg",
                                            "missing.jpg",  "fifo.jpg",   "held.jpg"};

class RandomActionsTest : public ViewerTest {
 public:
  // Runs one sequence; every failure names the seed and lists the steps.
  void RunSeed(uint32_t seed, bool print_steps, bool browsing = false, uint32_t batches = BATCHES);

 private:
  void AddFiles();
  void Act(const char* when);
  void ActDuringDecode();
  void Finish(int tries_left);
  void Check(const char* when);
  void CheckPicture();
  void Log(const std::string& step);
  HWND InnermostDialog();
  static std::string PathOf(FileKind kind) { return TestFolder() + "/pics/" + FILE_NAMES[kind]; }
  void ActBrowsing(std::ostringstream* step, int action);
  void QueueInsideBox(std::ostringstream* step);
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  std::mt19937 random_;
  std::ostringstream steps_;
  bool print_steps_ = false;
  bool browsing_ = false;  // the browsing, full-screen and zoom actions too
  bool exit_expected_ = false;
  std::vector<HWND> dialogs_;  // About boxes left open, the innermost last
  // The picture last fitted, and whether the window's size has changed by other means since.
  HGLOBAL fitted_ = nullptr;
  bool resized_since_fit_ = false;
  // What decodes of these files give, found once for every sequence: every message, and the
  // full size of each good file in either view.
  static std::set<std::string> messages_;
  static std::map<std::string, std::pair<int, int>> sizes_, true_colour_sizes_;
  size_t message_boxes_seen_ = 0;
};

std::set<std::string> RandomActionsTest::messages_;
std::map<std::string, std::pair<int, int>> RandomActionsTest::sizes_,
    RandomActionsTest::true_colour_sizes_;

void RandomActionsTest::AddFiles() {
  std::filesystem::create_directories(TestFolder() + "/pics");
  for (int kind = 0; kind < MISSING; ++kind)
    std::ofstream(PathOf(static_cast<FileKind>(kind))) << "";
  if (LONG_MODE) {
    std::filesystem::remove(PathOf(FIFO));
    mkfifo(PathOf(FIFO).c_str(), 0600);
    std::ofstream(PathOf(HELD)) << "";
  }
  AddGreyPicture(PathOf(GOOD_GREY), 40, 30);
  AddColourPicture(PathOf(GOOD_COLOUR), 300, 200);
  AddGreyPicture(PathOf(LARGE), 1200, 1000);
  AddGreyPicture(PathOf(SLOW), 64, 960);
  Bytes cut = FlatPicture(64, 48, {{1, 1, 1, 0}}, 40);
  cut.resize(cut.size() / 2);
  AddFile(PathOf(DAMAGED), cut);
  AddFile(PathOf(NOT_JPEG), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});
  // The messages each file gives, in every mode; an empty path is Redraw before any file.
  if (!sizes_.empty()) return;
  std::vector<std::string> paths;
  // As the viewer opens them: a FIFO is refused, never waited for. The held file gives no message
  // while it is held.
  OpenOnlyRegularFiles(true);
  for (int kind = 0; kind < KINDS_IN_USE && kind != HELD; ++kind)
    paths.push_back(PathOf(static_cast<FileKind>(kind)));
  paths.push_back("");
  for (const std::string& path : paths) {
    for (uint8_t grey : {0, 1}) {
      for (uint8_t size : {SIZE_FULL, SIZE_HALF, SIZE_AUTO}) {
        Image image = DecodeFile(path, grey, size);
        if (!image.ok()) messages_.insert(decoder.ErrorText);
        if (image.ok() && size == SIZE_FULL) sizes_[path] = {image.width(), image.height()};
        TrueColourImage true_colour = DecodeTrueColourPath(path, grey, size);
        if (!true_colour.ok()) messages_.insert(true_colour.picture().message);
        if (true_colour.ok() && size == SIZE_FULL)
          true_colour_sizes_[path] = {true_colour.width(), true_colour.height()};
      }
    }
  }
}

// The innermost About box left open that still runs; its modal loop is the one running now.
HWND RandomActionsTest::InnermostDialog() {
  while (!dialogs_.empty() && !IsWindow(dialogs_.back())) dialogs_.pop_back();
  return dialogs_.empty() ? nullptr : dialogs_.back();
}

void RandomActionsTest::Log(const std::string& step) {
  steps_ << "  " << step << "\n";
  if (print_steps_) std::cout << "  " << step << std::endl;
}

// What the user or the system does while the next box is up (the open dialog, or the message
// box of a file that fails): a close behind it, the program told to end, the slideshow's time
// passing, a key or a drop for the window behind it.
void RandomActionsTest::QueueInsideBox(std::ostringstream* step) {
  int inside = Pick(5);
  int milliseconds = Pick(20000);
  std::string dropped = PathOf(static_cast<FileKind>(Pick(KINDS_IN_USE)));
  static const char* const NAMES[] = {"the window closed behind it", "a signal", "time passes",
                                      "Space", "a drop"};
  *step << "(while the next box is up: " << NAMES[inside] << ") ";
  headless::WhileBoxIsUp([inside, milliseconds, dropped] {
    HWND window = Window();
    switch (inside) {
      case 0:
        UserAskedToClose(window);
        break;
      case 1:
        UserAskedToQuit();
        break;
      case 2:
        headless::ElapseTime(milliseconds);
        break;
      case 3:
        UserPressedKey(window, VK_SPACE, 0);
        break;
      default:
        UserDroppedFiles(window, {dropped});
        break;
    }
  });
}

// One user action, posted as the backend would post it.
void RandomActionsTest::Act(const char* when) {
  HWND window = Window();
  if (window == nullptr) return;
  ++actions_taken;
  std::ostringstream step;
  step << when << ": ";
  int action = Pick(browsing_ ? 30 : 24);
  if (action >= 24) {
    ActBrowsing(&step, action - 2);
    Log(step.str());
    return;
  }
  switch (action) {
    case 0:
    case 1: {
      int answer = Pick(KINDS_IN_USE + 1);
      if (answer == KINDS_IN_USE) {
        headless::AnswerOpenDialog(std::nullopt);
        step << "Open, cancelled";
      } else {
        headless::AnswerOpenDialog(PathOf(static_cast<FileKind>(answer)));
        step << "Open " << PathOf(static_cast<FileKind>(answer));
      }
      if (Chance(40)) QueueInsideBox(&step);
      if (Chance(50))
        UserPressedKey(window, 'O', MK_CONTROL);
      else
        UserChoseMenuItem(window, CMD_OPEN);
      break;
    }
    case 2:
    case 3:
      step << "Redraw";
      if (Chance(50))
        UserPressedKey(window, VK_F5, 0);
      else
        UserChoseMenuItem(window, CMD_REDRAW);
      break;
    case 4: {
      static const UINT OPTIONS[] = {CMD_GRAY_ONLY, CMD_HALF_SIZE,   CMD_FULL_SIZE,
                                     CMD_AUTO_SIZE, CMD_TRUE_COLOUR, CMD_ZOOM_TO_WINDOW};
      // True colour and its fit in the browsing sequences only.
      UINT option = OPTIONS[Pick(browsing_ ? 6 : 4)];
      step << "option " << option;
      // True colour shows the picture again at once, and so may Fit to window, at full size.
      if (option == CMD_TRUE_COLOUR || option == CMD_ZOOM_TO_WINDOW) step << ", Redraw";
      UserChoseMenuItem(window, option);
      break;
    }
    case 5:
    case 6: {
      FileKind kind = static_cast<FileKind>(Pick(KINDS_IN_USE));
      std::vector<std::string> files = {PathOf(kind)};
      if (Chance(30)) files.push_back(PathOf(static_cast<FileKind>(Pick(KINDS_IN_USE))));
      step << "drop " << files[0] << (files.size() > 1 ? " and another" : "");
      UserDroppedFiles(window, files);
      break;
    }
    case 7: {
      static const UINT KEYS[] = {VK_UP,   VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR,
                                  VK_NEXT, VK_HOME, VK_END,  'X',      VK_ESCAPE};
      UINT key = KEYS[Pick(10)];
      step << "key " << key;
      // Left and Right step through the folder where the picture fits across.
      if (key == VK_LEFT || key == VK_RIGHT) step << ", next or previous";
      UserPressedKey(window, key, 0);
      break;
    }
    case 8: {
      int delta = (Pick(7) - 3) * 60;
      bool sideways = Chance(30);
      // In true colour the wheel steps while the picture fits the window.
      step << "wheel " << delta << (sideways ? " sideways" : "") << ", next or previous";
      UserTurnedWheel(window, delta, Chance(20) ? UINT{MK_SHIFT} : 0u, sideways);
      break;
    }
    case 9: {
      int bar = Pick(2);
      WPARAM code = static_cast<WPARAM>(Pick(9));
      int thumb = Pick(1200);
      step << "scroll bar " << bar << " code " << code << " thumb " << thumb;
      UserScrolled(window, bar, code, thumb);
      break;
    }
    case 10: {
      int bar = Pick(2), thumb = Pick(1200);
      step << "drag bar " << bar << " to " << thumb;
      UserScrolled(window, bar, SB_THUMBTRACK, thumb / 2);
      UserScrolled(window, bar, SB_THUMBTRACK, thumb);
      UserScrolled(window, bar, SB_THUMBPOSITION, thumb);
      UserScrolled(window, bar, SB_ENDSCROLL, 0);
      break;
    }
    case 11: {
      int width = 100 + Pick(1100), height = 60 + Pick(900);
      step << "resize " << width << "x" << height;
      // The window manager answers what it was asked first, and ends a maximised state.
      headless::AnswerWindowManager();
      headless::RestoreWindow(window);
      UserResizedWindow(window, width, height);
      resized_since_fit_ = true;
      break;
    }
    case 12:
      if (Chance(50)) {
        bool minimise = !IsIconic(window);
        step << (minimise ? "minimise" : "restore");
        headless::AnswerWindowManager();
        UserMinimised(window, minimise);
      } else {
        step << (IsZoomed(window) ? "restore from maximised" : "maximise");
        if (IsZoomed(window))
          headless::RestoreWindow(window);
        else
          headless::MaximiseWindow(window);
      }
      resized_since_fit_ = true;
      break;
    case 19:
    case 20:
      step << "window manager answers";
      headless::AnswerWindowManager();
      break;
    case 22:
      step << "stop key";
      UserPressedKey(window, Chance(50) ? UINT{VK_PAUSE} : UINT{VK_OEM_PERIOD},
                     Chance(50) ? 0u : UINT{MK_CONTROL});
      break;
    case 23:
      if (Chance(80)) {
        step << "nothing";
        break;
      }
      step << "Exit by a signal";
      UserAskedToQuit();
      break;
    case 13:
      step << "close button";
      UserAskedToClose(window);
      break;
    case 14:
      step << "Exit";
      UserChoseMenuItem(window, CMD_EXIT);
      break;
    case 15:
    case 16: {
      int press = Pick(3);
      step << "About, " << (press == 0 ? "OK" : press == 1 ? "Cancel" : "left open");
      headless::WhenDialogOpens([this, press](HWND dialog) {
        if (press < 2)
          UserPressedDialogButton(dialog, press == 0 ? IDOK : IDCANCEL);
        else
          dialogs_.push_back(dialog);
      });
      UserChoseMenuItem(window, CMD_ABOUT);
      break;
    }
    case 17:
      step << "focus";
      UserFocusedWindow(window);
      break;
    case 18:
      step << "move";
      resized_since_fit_ = resized_since_fit_ || IsZoomed(window);
      headless::RestoreWindow(window);
      UserMovedWindow(window, Pick(300), Pick(300));
      break;
    default:
      if (HWND dialog = InnermostDialog()) {
        step << "About box closed";
        UserPressedDialogButton(dialog, Chance(50) ? IDOK : IDCANCEL);
      } else {
        step << "nothing";
      }
      break;
  }
  Log(step.str());
}

// Waits, polling, until a read-ahead under way has finished (a held one never does).
void WaitForReadAhead() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ReadAheadNow().path.empty() && !ReadAheadNow().finished && FileOperationsHeld() == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The browsing sequences' own actions.
void RandomActionsTest::ActBrowsing(std::ostringstream* step, int action) {
  HWND window = Window();
  switch (action) {
    case 22:
    case 26: {
      static const UINT KEYS[] = {VK_SPACE,  VK_BACK,     'N', 'P',     VK_F11,  VK_F11,
                                  VK_ESCAPE, VK_OEM_PLUS, '0', '1',     'R',     'M',
                                  'I',       'S',         '3', VK_LEFT, VK_RIGHT};
      UINT key = KEYS[Pick(17)];
      UINT modifiers = (key == 'R' || key == 'S') && Chance(50) ? UINT{MK_SHIFT} : 0u;
      // Ctrl+S saves a turn into the file shown, which a read-ahead of it may be reading.
      if (key == 'S' && modifiers == 0 && Chance(30)) modifiers = MK_CONTROL;
      *step << "browsing key " << key
            << (modifiers == MK_SHIFT ? " with Shift"
                : modifiers           ? " with Ctrl"
                                      : "");
      // These may open a picture of the folder, and so start a decode.
      if (key == VK_SPACE || key == VK_BACK || key == 'N' || key == 'P' || key == VK_LEFT ||
          key == VK_RIGHT || key == '1' || key == VK_OEM_PLUS)
        *step << ", next or previous";
      // Full screen changes the window's size by other means than a fit; the zoom keys (and the
      // fit's own toggle) size the picture within the window, whose size they leave, even where
      // they decode the picture again at another size.
      if (key == VK_F11 || key == VK_ESCAPE || key == VK_OEM_PLUS || key == '0' || key == '1')
        resized_since_fit_ = true;
      UserPressedKey(window, key, modifiers);
      break;
    }
    case 27:
      // The picture read ahead, if any, is done by then (the other actions come while one may
      // run); a slideshow's time may run out and show the next picture; a copy goes to the
      // clipboard.
      *step << "five seconds pass, next or previous";
      WaitForReadAhead();
      headless::ElapseTime(5000);
      if (Chance(30)) UserPressedKey(window, 'C', MK_CONTROL);
      break;
    case 23: {
      int x = Pick(1000), y = Pick(700);
      if (Chance(20)) {
        // Full screen, or back, as F11 does.
        *step << "double click at " << x << "," << y;
        UserPressedMouse(window, x, y, MK_LBUTTON);
        UserReleasedMouse(window, x, y, 0);
        UserDoubleClicked(window, x, y, MK_LBUTTON);
        UserReleasedMouse(window, x, y, 0);
        resized_since_fit_ = true;
        break;
      }
      if (Chance(20)) {
        bool forward = Chance(50);
        *step << (forward ? "forward" : "back") << " button, next or previous";
        UserPressedSideButton(window, forward, x, y, 0);
        break;
      }
      *step << "drag from " << x << "," << y;
      UserPressedMouse(window, x, y, MK_LBUTTON);
      for (int moves = Pick(3); moves > 0; --moves)
        UserMovedMouse(window, x - 500 + Pick(1000), y - 350 + Pick(700), MK_LBUTTON);
      if (Chance(70)) UserReleasedMouse(window, x, y, 0);
      break;
    }
    case 24: {
      int delta = (Pick(5) - 2) * 60;
      *step << "Ctrl+wheel " << delta;
      UserTurnedWheelAt(window, delta, MK_CONTROL, false, Pick(1000), Pick(700));
      // A zoom, as the zoom keys.
      if (delta != 0) resized_since_fit_ = true;
      break;
    }
    default: {
      // Ctrl+Q or Ctrl+W: as Exit (and so named, for the batch's end of the program).
      UINT key = Chance(50) ? 'Q' : 'W';
      *step << "Exit by Ctrl+" << static_cast<char>(key);
      UserPressedKey(window, key, MK_CONTROL);
      break;
    }
  }
}

// While a decode runs, the pump finds the queue empty now and then: sometimes the user acts.
void RandomActionsTest::ActDuringDecode() {
  Check("during a decode");
  if (Chance(15)) {
    int count = 1 + Pick(2);
    bool modal_before = false;
    for (int i = 0; i < count; ++i) {
      size_t logged = steps_.str().size();
      bool enabled = Window() != nullptr && FindWindowRecord(Window())->enabled;
      Act("decoding");
      // A close during a decode stops it and ends the program, unless a dialog holds the window
      // (opened before it in the batch, its loop serves the close only when it ends); a signal
      // ends that too.
      std::string step = steps_.str().substr(logged);
      bool closes = step.find("close button") != std::string::npos ||
                    step.find("Exit by Ctrl") != std::string::npos;
      if ((closes && enabled && !modal_before) ||
          step.find("Exit by a signal") != std::string::npos)
        exit_expected_ = true;
      modal_before = modal_before || step.find("About") != std::string::npos;
    }
  }
  headless::WhenPeeking([this] { ActDuringDecode(); });
}

// Exit, once nothing is in the way; the program must end at once.
void RandomActionsTest::Finish(int tries_left) {
  headless::WhenIdle([this, tries_left] {
    Check("finishing");
    ASSERT_FALSE(exit_expected_) << "the program went on after Exit";
    ASSERT_GT(tries_left, 0) << "Exit never ended the program";
    if (HWND dialog = InnermostDialog()) {
      Log("finish: About box closed");
      UserPressedDialogButton(dialog, IDOK);
    } else if (!Decoding() && FindWindowRecord(Window())->enabled) {
      Log("finish: Exit");
      exit_expected_ = UserChoseMenuItem(Window(), CMD_EXIT);
    }
    Finish(tries_left - 1);
  });
}

void RandomActionsTest::CheckPicture() {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(display.image));
  int width = header->biWidth, height = header->biHeight;
  const auto& sizes = view_scale.scalable ? true_colour_sizes_ : sizes_;
  auto expected = sizes.find(shell.path);
  if (expected != sizes.end()) {
    auto [full_width, full_height] = expected->second;
    if (shown_picture.turned_across) std::swap(full_width, full_height);
    // The 1.1 caption names the picture's decoded size, the true-colour one the file's.
    // Turned, the 1.1 caption still names the picture as decoded.
    int decoded_width = shown_picture.turned_across ? height : width;
    int decoded_height = shown_picture.turned_across ? width : height;
    std::ostringstream size_text;
    size_text << " " << (view_scale.scalable ? full_width : decoded_width) << "x"
              << (view_scale.scalable ? full_height : decoded_height) << " ";
    std::string size = size_text.str();
    EXPECT_NE(Caption().find(size), std::string::npos)
        << Caption() << " for a" << size << "picture";
    bool full = width == full_width && height == full_height;
    bool half = width == (full_width + 1) / 2 && height == (full_height + 1) / 2;
    EXPECT_TRUE(full || half) << "a " << width << "x" << height << " picture for " << shell.path;
  } else {
    ADD_FAILURE() << "a picture shown for " << shell.path << ", which has none";
  }
  // A sparse grid of client pixels: the picture at the scroll offset (or centred in full
  // screen), the background beyond; a picture fitted or zoomed, resampled, is left alone, and so
  // is one under the information panel.
  if (view_scale.scale != 1.0 || InformationShown()) {
    GlobalUnlock(display.image);
    return;
  }
  POINT origin = PictureOrigin(Window());
  uint32_t background = IsFullScreen(Window()) ? 0xFF000000u : WHITE;
  bool indexed = header->biBitCount == 8;
  const auto* colours = reinterpret_cast<const RGBQUAD*>(header + 1);
  auto stride = static_cast<int>(DibRowBytes(width, header->biBitCount));
  const uint8_t* rows = reinterpret_cast<const uint8_t*>(header) + DibPixelsOffset(*header);
  RECT client = ClientRect();
  for (int y = 0; y < client.bottom; y += 37) {
    for (int x = 0; x < client.right; x += 41) {
      int px = x - origin.x, py = y - origin.y;
      uint32_t wanted = background;
      if (px >= 0 && py >= 0 && px < width && py < height) {
        const uint8_t* row = rows + static_cast<size_t>(height - 1 - py) * stride;
        RGBQUAD c =
            indexed ? colours[row[px]] : RGBQUAD{row[3 * px], row[3 * px + 1], row[3 * px + 2], 0};
        wanted = 0xFF000000u | (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
      }
      uint32_t shown = headless::ClientPixel(Window(), x, y);
      if (shown != wanted) {
        ADD_FAILURE() << "client pixel (" << x << ", " << y << ") is " << std::hex << shown
                      << ", not " << wanted;
        GlobalUnlock(display.image);
        return;
      }
    }
  }
  GlobalUnlock(display.image);
}

void RandomActionsTest::Check(const char* when) {
  SCOPED_TRACE(when);

  HWND window = Window();
  ASSERT_NE(window, nullptr) << "the main window is gone";
  for (size_t i = message_boxes_seen_; i < headless::MessageBoxes().size(); ++i)
    EXPECT_TRUE(messages_.count(headless::MessageBoxes()[i].text))
        << "unexpected message: " << headless::MessageBoxes()[i].text;
  message_boxes_seen_ = headless::MessageBoxes().size();

  bool decoding = Decoding();
  EXPECT_EQ(EnabledByPosition(0), !decoding);
  EXPECT_EQ(EnabledByPosition(1), !decoding);
  EXPECT_TRUE(EnabledByPosition(2));
  EXPECT_EQ(CloseEnabled(), !decoding);
  EXPECT_EQ(Checked(CMD_GRAY_ONLY), shell.grey_option != 0);
  EXPECT_EQ(Checked(CMD_AUTO_SIZE), shell.auto_option != 0);
  EXPECT_EQ(Checked(CMD_HALF_SIZE), !shell.auto_option && shell.half_option);
  EXPECT_EQ(Checked(CMD_FULL_SIZE), !shell.auto_option && !shell.half_option);
  EXPECT_EQ(Checked(CMD_TRUE_COLOUR), viewer.true_colour_option != 0);
  EXPECT_EQ(Checked(CMD_ZOOM_TO_WINDOW), viewer.zoom_to_window_option != 0);
  EXPECT_EQ(GetMenuState(GetMenu(window), CMD_ZOOM_TO_WINDOW, MF_BYCOMMAND) & MF_GRAYED,
            viewer.true_colour_option ? UINT{0} : UINT{MF_GRAYED});
  if (decoding) {
    EXPECT_EQ(display.image, nullptr) << "a picture is held during a decode";
  }

  // A picture decoded while the window is minimised or maximised is not fitted.
  if (display.image != fitted_) {
    fitted_ = display.image;
    resized_since_fit_ = IsIconic(window) || IsZoomed(window);
  }
  if (IsIconic(window)) return;
  if (IsZoomed(window)) {
    RECT rect = WindowRect();
    EXPECT_TRUE(rect.left == 0 && rect.top == 0 && rect.right == 1024 && rect.bottom == 768)
        << "a maximised window keeps the whole screen";
  }
  RECT client = ClientRect();
  // Right after its fit, a picture that fits the screen fills the client area (at least as wide
  // as the smallest window's), with no scroll bar.
  bool fits = display.shown_width + 8 <= 976 && display.shown_height + 48 <= 720;
  if (display.image != nullptr && !decoding && fits && !resized_since_fit_ && !IsZoomed(window) &&
      !IsFullScreen(window)) {
    EXPECT_EQ(client.right, std::max<int>(display.shown_width, 160 - 8));
    EXPECT_EQ(client.bottom, display.shown_height);
    EXPECT_EQ(ScrollBar(SB_HORZ).max, 0);
    EXPECT_EQ(ScrollBar(SB_VERT).max, 0);
  }
  for (int bar : {SB_HORZ, SB_VERT}) {
    int shown = bar == SB_HORZ ? display.shown_width : display.shown_height;
    int size = bar == SB_HORZ ? client.right : client.bottom;
    int max = bar == SB_HORZ ? display.hscroll_max : display.vscroll_max;
    int pos = bar == SB_HORZ ? display.hscroll_pos : display.vscroll_pos;
    EXPECT_EQ(max, std::max(shown - size, 0)) << "bar " << bar << " for a client of " << size;
    EXPECT_EQ(ScrollBar(bar), (Bar{0, max, pos})) << "bar " << bar;
  }
  if (display.image != nullptr) {
    CheckPicture();
  } else if (FindWindowRecord(window)->enabled && client.right > 0 && client.bottom > 0 &&
             !InformationShown()) {
    EXPECT_EQ(headless::ClientPixel(window, client.right / 2, client.bottom / 2),
              IsFullScreen(window) ? 0xFF000000u : WHITE)
        << "a window without a picture shows only its background";
  }
}

void RandomActionsTest::RunSeed(uint32_t seed, bool print_steps, bool browsing, uint32_t batches) {
  SetUp();
  AddFiles();
  if (LONG_MODE) HoldFile(PathOf(HELD).c_str());
  random_.seed(seed);
  steps_.str("");
  print_steps_ = print_steps;
  browsing_ = browsing;
  exit_expected_ = false;
  dialogs_.clear();
  fitted_ = nullptr;
  resized_since_fit_ = false;
  message_boxes_seen_ = 0;
  if (print_steps) std::cout << "seed " << seed << std::endl;
  if (Chance(50)) {
    Log("a window manager that answers late");
    headless::DeferWindowManagerAnswers();
  }
  std::string command_line = Chance(50) ? PathOf(static_cast<FileKind>(Pick(KINDS_IN_USE))) : "";
  Log("start with \"" + command_line + "\"");
  headless::WhenPeeking([this] { ActDuringDecode(); });
  ++sequences_run;
  for (uint32_t batch = 0; batch < batches; ++batch) {
    headless::WhenIdle([this] {
      Check("at idle");
      ASSERT_FALSE(exit_expected_) << "the program went on after Exit";
      int count = 1 + Pick(3);
      bool decode_before = false;
      for (int i = 0; i < count; ++i) {
        size_t logged = steps_.str().size();
        bool could_exit =
            !Decoding() && FindWindowRecord(Window()) && FindWindowRecord(Window())->enabled;
        Act("idle");
        std::string step = steps_.str().substr(logged);
        bool starts_decode =
            step.find("Open") != std::string::npos || step.find("Redraw") != std::string::npos ||
            step.find("drop") != std::string::npos || step.find("About") != std::string::npos ||
            step.find("next or previous") != std::string::npos;
        bool ends = step.find("Exit") != std::string::npos ||
                    step.find("close button") != std::string::npos;
        // An Exit taken with nothing before it in the batch that starts a decode or a modal
        // loop ends the program.
        if (ends && could_exit && !decode_before) exit_expected_ = true;
        decode_before = decode_before || starts_decode;
        if (Window() == nullptr) break;
      }
    });
  }
  Finish(FINISH_TRIES);
  int status = Run(command_line.c_str());

  std::string trace = "seed " + std::to_string(seed) + (browsing ? " (browsing)" : "") +
                      ", steps:\n" + steps_.str();
  SCOPED_TRACE(trace);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(headless::ScriptRanOut()) << "the program ended without Exit";
  EXPECT_EQ(Window(), nullptr) << "the main window outlived the program";
  EXPECT_FALSE(Decoding());
  EXPECT_EQ(display.image, nullptr);
  // Decodes and read-aheads told to stop end on their own, once the held file answers.
  ReleaseHeldFiles();
  WaitForPictureThreads();
  EXPECT_EQ(GlobalBlocksInUse(), 0) << "a picture leaked";
  EXPECT_EQ(InputFilesOpen(), 0) << "an input file was left open";
  EXPECT_EQ(DropsInUse(), 0) << "a drop was never released";
  EXPECT_EQ(GdiObjectsInUse(), 0) << "a palette leaked";
  if (HasFailure())
    std::cout << "random actions: seed " << seed << (browsing ? " (browsing)" : "") << " failed"
              << std::endl;
  TearDown();
}

class RandomSeedBlockTest : public RandomActionsTest,
                            public ::testing::WithParamInterface<uint32_t> {};

// KESTRIX_RANDOM_BROWSING=1 with KESTRIX_RANDOM_SEED runs a browsing sequence.
void RunSeedBlock(RandomActionsTest* test, uint32_t block, bool browsing) {
  if (const char* only = std::getenv("KESTRIX_RANDOM_SEED")) {
    if ((std::getenv("KESTRIX_RANDOM_BROWSING") != nullptr) == browsing)
      test->RunSeed(static_cast<uint32_t>(std::strtoul(only, nullptr, 10)), true, browsing);
    return;
  }
  uint32_t first = 1 + block * SEEDS_PER_BLOCK;
  for (uint32_t seed = first; seed < first + SEEDS_PER_BLOCK && !test->HasFailure(); ++seed)
    test->RunSeed(seed, false, browsing);
}

TEST_P(RandomSeedBlockTest, EveryStateIsSoundAndExitEndsTheProgram) {
  RunSeedBlock(this, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSeedBlockTest, ::testing::Range(0u, SEED_BLOCKS));

// The same, with the keys of browsing, full screen, zoom and quitting, drags and Ctrl+wheel.
using RandomBrowsingBlockTest = RandomSeedBlockTest;

TEST_P(RandomBrowsingBlockTest, EveryStateIsSoundAndExitEndsTheProgram) {
  RunSeedBlock(this, GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(BrowsingSeeds, RandomBrowsingBlockTest, ::testing::Range(0u, SEED_BLOCKS));

TEST_F(RandomActionsTest, SeedsThatFoundFaultsStillPass) {
  for (const RegressionSeed& regression : REGRESSION_SEEDS)
    RunSeed(regression.seed, false, regression.browsing, regression.batches);
}

}  // namespace
