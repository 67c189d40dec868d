// SPDX-License-Identifier: MIT
// The commands: open, redraw (decode and show), exit, the options and the About box; files
// dropped on the window or stepped to in its folder, which take the same road as the open dialog;
// and the one dispatch that hands every command, from a menu or a key, to its handler.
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

void OpenCommand(HWND window) {
  std::string saved_path = shell.path;
  // The dialog starts in the folder of the picture last opened, else in the current folder.
  viewer.open_folder = FolderOfPath(shell.path);
  shell.path.assign(PATH_MAX, '\0');
  shell.open_request = OPENFILENAME{};
  shell.open_request.lStructSize = sizeof(OPENFILENAME);
  shell.open_request.hwndOwner = window;
  shell.open_request.lpstrFilter = OPEN_FILTER;
  shell.open_request.nFilterIndex = 1;
  shell.open_request.lpstrFile = shell.path.data();
  shell.open_request.nMaxFile = static_cast<DWORD>(shell.path.size());
  if (!viewer.open_folder.empty()) shell.open_request.lpstrInitialDir = viewer.open_folder.c_str();
  if (!GetOpenFileName(&shell.open_request)) {
    shell.path = saved_path;
    return;
  }
  shell.path.resize(std::strlen(shell.path.c_str()));
  SetStepDirection(1);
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
  if (!shell.path.empty()) SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
}

void SizeCommand(UINT command) {
  DropReadAhead();
  if (command == CMD_AUTO_SIZE) {
    shell.auto_option = 1;  // half_option is left as it was
  } else {
    shell.half_option = command == CMD_HALF_SIZE ? 1 : 0;
    shell.auto_option = 0;
  }
  UpdateMenus();
}

void AboutCommand(HWND window) {
  DialogBox(shell.instance, ABOUT_DIALOG_NAME, window, shell.about_proc);
}

void CopyCommand() {
  if (display.image != nullptr) SetClipboardPicture(display.image, shell.path.c_str());
}

// Left and Right step through the folder where the picture fits the window across (there is no
// horizontal scroll bar), and scroll where it does not.
void SidewaysCommand(HWND window, UINT command) {
  if (display.image == nullptr || display.hscroll_max == 0)
    StepThroughFolder(window, command == CMD_LINE_RIGHT ? 1 : -1);
  else
    ScrollCommand(window, command);
}

}  // namespace

void RunCommand(HWND window, UINT command) {
  switch (command) {
    case CMD_OPEN:
      OpenCommand(window);
      break;
    case CMD_REDRAW:
      RedrawPicture(window);
      break;
    case CMD_EXIT:
      ExitCommand(window);
      break;
    case CMD_GRAY_ONLY:
      ToggleOption(&shell.grey_option);
      break;
    case CMD_TRUE_COLOUR:
      TrueColourCommand(window);
      break;
    case CMD_HALF_SIZE:
    case CMD_FULL_SIZE:
    case CMD_AUTO_SIZE:
      SizeCommand(command);
      break;
    case CMD_ABOUT:
      AboutCommand(window);
      break;
    case CMD_KEYS:
      KeysCommand(window);
      break;
    case CMD_NEXT_PICTURE:
      StepThroughFolder(window, 1);
      break;
    case CMD_PREVIOUS_PICTURE:
      StepThroughFolder(window, -1);
      break;
    case CMD_FULL_SCREEN:
      ToggleFullScreen(window);
      break;
    case CMD_LEAVE_FULL_SCREEN:
      LeaveFullScreen(window);
      break;
    case CMD_ZOOM_TO_WINDOW:
    case CMD_ZOOM_TO_WINDOW_NOW:
    case CMD_ACTUAL_SIZE:
    case CMD_ZOOM_IN:
    case CMD_ZOOM_OUT:
      ZoomCommand(window, command);
      break;
    case CMD_LINE_LEFT:
    case CMD_LINE_RIGHT:
      SidewaysCommand(window, command);
      break;
    case CMD_LINE_UP:
    case CMD_LINE_DOWN:
    case CMD_PAGE_UP:
    case CMD_PAGE_DOWN:
    case CMD_TOP:
    case CMD_BOTTOM:
      ScrollCommand(window, command);
      break;
    case CMD_TURN_RIGHT:
    case CMD_TURN_LEFT:
    case CMD_MIRROR:
      TurnCommand(window, command);
      break;
    case CMD_DELETE:
      DeleteCommand(window);
      break;
    case CMD_COPY:
      CopyCommand();
      break;
    case CMD_INFORMATION:
      InformationCommand(window);
      break;
    case CMD_STOP_DECODE:
      StopDecode(window);
      break;
    default:
      if (command == CMD_SLIDESHOW || command == CMD_SLIDESHOW_LOOP ||
          (command > CMD_SLIDESHOW_DELAY && command <= CMD_SLIDESHOW_DELAY_LAST))
        SlideshowCommand(window, command);
      break;  // any other command number is ignored
  }
}

bool RefusedDuringDecode(UINT command) {
  bool decodes = command == CMD_OPEN || command == CMD_REDRAW || command == CMD_DELETE;
  return decodes && Decoding();
}

void FilesDropped(HWND window, HDROP drop) {
  UINT length = DragQueryFile(drop, 0, nullptr, 0);
  std::string dropped(length, '\0');
  DragQueryFile(drop, 0, dropped.data(), length + 1);
  SetStepDirection(1);
  OpenFile(window, dropped);
}
