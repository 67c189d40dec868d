// SPDX-License-Identifier: MIT
// The commands: open, redraw (decode and show), exit, the options and the About box; files
// dropped on the window, which take the same road as the open dialog; and the command table,
// whose rows hand every command, from a menu or a key, to its handler.
#include "shell/commands.h"

#include <climits>
#include <cstring>

#include "decoder/decoder.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "platform/core/progress.h"
#include "platform/window/clipboard.h"
#include "platform/window/dialog.h"
#include "platform/window/drop_files.h"
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/captions.h"
#include "shell/delete_command.h"
#include "shell/display.h"
#include "shell/folder_pictures.h"
#include "shell/full_screen.h"
#include "shell/information.h"
#include "shell/keys_box.h"
#include "shell/menu_state.h"
#include "shell/picture/current_picture.h"
#include "shell/picture/picture_source.h"
#include "shell/remembered_choices.h"
#include "shell/resources.h"
#include "shell/save_turn.h"
#include "shell/scrolling.h"
#include "shell/shell_state.h"
#include "shell/slideshow.h"
#include "shell/true_colour_view.h"
#include "shell/turning.h"
#include "shell/viewer_state.h"
#include "shell/zoom.h"

namespace {

// The filter's text, then its patterns; the platform matches them without regard to case.
constexpr char OPEN_FILTER[] = "JPEG (*.jpg)\0*.jpg;*.jpeg\0";

// Where the open dialog starts: the folder of the current file, or empty.
std::string open_folder;

void OpenCommand(HWND window) {
  // The dialog starts in the folder of the picture last opened, else in the current folder,
  // with no name typed. It writes its choice into a buffer of its own: the window is served
  // while it runs (a slideshow's time, a drop), and the current file stays the current file.
  open_folder = FolderOfPath(shell.path);
  std::string chosen(PATH_MAX, '\0');
  shell.open_request = OPENFILENAME{};
  shell.open_request.lStructSize = sizeof(OPENFILENAME);
  shell.open_request.hwndOwner = window;
  shell.open_request.lpstrFilter = OPEN_FILTER;
  shell.open_request.nFilterIndex = 1;
  shell.open_request.lpstrFile = chosen.data();
  shell.open_request.nMaxFile = static_cast<DWORD>(chosen.size());
  if (!open_folder.empty()) shell.open_request.lpstrInitialDir = open_folder.c_str();
  BOOL chose = GetOpenFileName(&shell.open_request);
  shell.open_request.lpstrFile = nullptr;  // the buffer was this call's
  shell.open_request.nMaxFile = 0;
  // The window may have closed while the dialog was up (the program told to end).
  if (!chose || !IsWindow(window)) return;
  SetStepDirection(1);
  // A decode that began while the dialog was up (a step that waited for its folder's listing):
  // the choice waits for it, as a file dropped during a decode does.
  if (Decoding()) {
    OpenFile(window, chosen.c_str());
    return;
  }
  shell.path = chosen.c_str();
  UpdateWindow(window);
  SplitPath();
  SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
}

void ExitCommand(HWND window) {
  ReleaseShownPicture(window);
  SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Toggles an option of the Display menu; its check mark follows.
void ToggleOption(uint8_t* option) {
  DropReadAhead();
  *option = *option ? 0 : 1;
  UpdateMenus();
}

// True colour is a remembered choice, and shows the current picture again in the view chosen.
void TrueColourCommand(HWND window) {
  ToggleOption(&viewer.true_colour_option);
  RememberChoice(TRUE_COLOUR_KEY, viewer.true_colour_option != 0);
  if (shell.path.empty())
    TitleWithoutFile(window);
  else
    SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
}

// The Display menu's sizes: full, half, or Auto, which leaves half_option as it was.
enum : int { FULL_SIZE, HALF_SIZE, AUTO_SIZE };

void SizeCommand(HWND, int size) {
  DropReadAhead();
  if (size == AUTO_SIZE) {
    shell.auto_option = 1;
  } else {
    shell.half_option = size == HALF_SIZE ? 1 : 0;
    shell.auto_option = 0;
  }
  UpdateMenus();
}

void GreyCommand(HWND) {
  ToggleOption(&shell.grey_option);
}

void AboutCommand(HWND window) {
  DialogBox(shell.instance, ABOUT_DIALOG_NAME, window, shell.about_proc);
}

void CopyCommand(HWND) {
  // The path as a paste elsewhere needs it, whatever folder this program started in.
  if (display.image != nullptr)
    SetClipboardPicture(display.image, AbsolutePath(shell.path).c_str());
}

void StepCommand(HWND window, int step) {
  StepThroughFolder(window, step);
}

// Left and Right step through the folder where the picture fits the window across (there is no
// horizontal scroll bar), and scroll where it does not.
void SidewaysCommand(HWND window, int code) {
  if (display.image == nullptr || display.hscroll_max == 0)
    StepThroughFolder(window, code == SB_LINERIGHT ? 1 : -1);
  else
    ScrollSideways(window, code);
}

// A row of the command table: the handler of a command and what it is handed.
struct CommandRow {
  UINT command;
  void (*run)(HWND window, int argument);
  int argument = 0;
  // Open, Redraw and Delete do nothing while a decode runs: their items are disabled then, but
  // a choice made before the decode began may still be waiting in the queue.
  bool refused_during_decode = false;
};

// A handler that needs nothing but the window.
template <void (*Run)(HWND)>
void WindowOnly(HWND window, int) {
  Run(window);
}

constexpr bool REFUSED = true;

// Every command of the menus and the key table; a command number not here is ignored.
constexpr CommandRow COMMANDS[] = {
    {CMD_OPEN, WindowOnly<OpenCommand>, 0, REFUSED},
    {CMD_REDRAW, WindowOnly<RedrawPicture>, 0, REFUSED},
    {CMD_EXIT, WindowOnly<ExitCommand>},
    {CMD_GRAY_ONLY, WindowOnly<GreyCommand>},
    {CMD_TRUE_COLOUR, WindowOnly<TrueColourCommand>},
    {CMD_HALF_SIZE, SizeCommand, HALF_SIZE},
    {CMD_FULL_SIZE, SizeCommand, FULL_SIZE},
    {CMD_AUTO_SIZE, SizeCommand, AUTO_SIZE},
    {CMD_ABOUT, WindowOnly<AboutCommand>},
    {CMD_KEYS, WindowOnly<KeysCommand>},
    {CMD_NEXT_PICTURE, StepCommand, 1},
    {CMD_PREVIOUS_PICTURE, StepCommand, -1},
    {CMD_FULL_SCREEN, WindowOnly<ToggleFullScreen>},
    {CMD_LEAVE_FULL_SCREEN, WindowOnly<LeaveFullScreen>},
    {CMD_ZOOM_TO_WINDOW, WindowOnly<FitToWindowCommand>},
    {CMD_ZOOM_TO_WINDOW_NOW, WindowOnly<ZoomToWindowCommand>},
    {CMD_ACTUAL_SIZE, WindowOnly<ActualSizeCommand>},
    {CMD_ZOOM_IN, ZoomStepsCommand, 1},
    {CMD_ZOOM_OUT, ZoomStepsCommand, -1},
    {CMD_LINE_LEFT, SidewaysCommand, SB_LINELEFT},
    {CMD_LINE_RIGHT, SidewaysCommand, SB_LINERIGHT},
    {CMD_LINE_UP, ScrollUpOrDown, SB_LINEUP},
    {CMD_LINE_DOWN, ScrollUpOrDown, SB_LINEDOWN},
    {CMD_PAGE_UP, ScrollUpOrDown, SB_PAGEUP},
    {CMD_PAGE_DOWN, ScrollUpOrDown, SB_PAGEDOWN},
    {CMD_TOP, ScrollToEnd, 0},
    {CMD_BOTTOM, ScrollToEnd, 1},
    {CMD_TURN_RIGHT, TurnCommand, TURNED_RIGHT},
    {CMD_TURN_LEFT, TurnCommand, TURNED_LEFT},
    {CMD_MIRROR, TurnCommand, MIRRORED},
    {CMD_DELETE, WindowOnly<DeleteCommand>, 0, REFUSED},
    {CMD_COPY, WindowOnly<CopyCommand>},
    {CMD_SAVE_TURN, WindowOnly<SaveTurnCommand>, 0, REFUSED},
    {CMD_INFORMATION, WindowOnly<InformationCommand>},
    {CMD_SLIDESHOW, SlideshowCommand, 0},
    {CMD_SLIDESHOW_LOOP, SlideshowCommand, 1},
    {CMD_SLIDESHOW_DELAY + 1, SlideshowDelayCommand, 1},
    {CMD_SLIDESHOW_DELAY + 2, SlideshowDelayCommand, 2},
    {CMD_SLIDESHOW_DELAY + 3, SlideshowDelayCommand, 3},
    {CMD_SLIDESHOW_DELAY + 4, SlideshowDelayCommand, 4},
    {CMD_SLIDESHOW_DELAY + 5, SlideshowDelayCommand, 5},
    {CMD_SLIDESHOW_DELAY + 6, SlideshowDelayCommand, 6},
    {CMD_SLIDESHOW_DELAY + 7, SlideshowDelayCommand, 7},
    {CMD_SLIDESHOW_DELAY + 8, SlideshowDelayCommand, 8},
    {CMD_SLIDESHOW_DELAY + 9, SlideshowDelayCommand, 9},
    {CMD_STOP_DECODE, WindowOnly<StopDecode>},
};

const CommandRow* RowOf(UINT command) {
  for (const CommandRow& row : COMMANDS)
    if (row.command == command) return &row;
  return nullptr;
}

}  // namespace

void RunCommand(HWND window, UINT command) {
  const CommandRow* row = RowOf(command);
  if (row != nullptr) row->run(window, row->argument);
}

bool IsCommand(UINT command) {
  return RowOf(command) != nullptr;
}

bool RefusedDuringDecode(UINT command) {
  const CommandRow* row = RowOf(command);
  return row != nullptr && row->refused_during_decode && Decoding();
}

void FilesDropped(HWND window, HDROP drop) {
  UINT length = DragQueryFile(drop, 0, nullptr, 0);
  std::string dropped(length, '\0');
  DragQueryFile(drop, 0, dropped.data(), length + 1);
  SetStepDirection(1);
  OpenFile(window, dropped);
}
