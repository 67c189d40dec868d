// SPDX-License-Identifier: MIT
// The program's start: the window class, the main window, the first file and the message loop.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/file.h"
#include "platform/window/menu.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/menu_state.h"
#include "shell/picture/current_picture.h"
#include "shell/picture/folder_listing.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/true_colour_view.h"

namespace {

constexpr int WINDOW_X = 10, WINDOW_Y = 10, WINDOW_WIDTH = 512, WINDOW_HEIGHT = 128;

// The command line's files beyond the first, or its folder; taken by the next WinMain.
struct Given {
  std::vector<std::string> files;
  std::string folder;
} given;

// Several files are browsed among themselves; a folder shows its first picture, as a step
// forward from the folder itself (listed first, off this thread).
void OpenGiven(HWND window) {
  Given taken = std::move(given);
  given = Given{};
  if (taken.files.size() > 1) ListAmong(taken.files);
  if (!taken.folder.empty() && shell.path.empty()) {
    shell.path = taken.folder.back() == '/' ? taken.folder : taken.folder + "/";
    StepThroughFolder(window, 1, false);
  }
}

void RegisterMainClass(HINSTANCE instance) {
  WNDCLASS window_class{};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = WNDPROC;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIcon(instance, ICON_NAME);
  window_class.hCursor = LoadCursor(instance, CURSOR_NAME);
  window_class.hbrBackground = COLOR_WINDOW + 1;
  window_class.lpszMenuName = MENU_NAME;
  window_class.lpszClassName = CLASS_NAME;
  RegisterClass(&window_class);
}

}  // namespace

void GiveFiles(const std::vector<std::string>& files) {
  given.files = files;
}

void GiveFolder(const std::string& folder) {
  given.folder = folder;
}

// The command line is the first argument of the process, a whole path whatever it holds.
int WinMain(HINSTANCE instance, HINSTANCE previous_instance, const char* command_line,
            int show_state) {
  if (command_line != nullptr && command_line[0] != '\0') shell.path = command_line;
  // A file that is not a regular one (a FIFO, a device) is refused, never waited for.
  OpenOnlyRegularFiles(true);
  TakeThreadMessages(true);
  if (previous_instance == nullptr) RegisterMainClass(instance);
  // (10, 10) from the top left of the part of the screen that the desktop's panels leave free.
  RECT area;
  GetWorkArea(&area);
  HWND window = CreateWindowEx(0, CLASS_NAME, TITLE, WS_OVERLAPPEDWINDOW, area.left + WINDOW_X,
                               area.top + WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT, nullptr, nullptr,
                               instance, nullptr);
  if (window == nullptr) return 0;
  ShowWindow(window, show_state);
  UpdateWindow(window);
  shell.main_menu = GetMenu(window);
  shell.system_menu = GetSystemMenu(window, FALSE);
  // The additions' items as their options start (an option given on the command line checked).
  MenusDuringDecode(false);
  bool file_given = !shell.path.empty();
  if (!file_given) TitleWithoutFile(window);
  OpenGiven(window);
  if (file_given) {
    SplitPath();
    SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
  }
  MSG message;
  while (GetMessage(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  // Work still under way, told to stop, posts to no one any more.
  TakeThreadMessages(false);
  return 0;
}
