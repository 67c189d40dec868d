// The commands: open, redraw (decode and show), exit, the options and the About box; files
// dropped on the window or stepped to in its folder, which take the same road as the open dialog;
// and the one dispatch that hands every command, from a menu or a key, to its handler.
#include "shell/commands.h"

#include <climits>
#include <cstring>

#include "decoder/decoder.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "platform/window/dialog.h"
#include "platform/window/drop_files.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/captions.h"
#include "shell/display.h"
#include "shell/folder_pictures.h"
#include "shell/full_screen.h"
#include "shell/menu_state.h"
#include "shell/resources.h"
#include "shell/scrolling.h"
#include "shell/shell_state.h"
#include "shell/true_colour_view.h"
#include "shell/viewer_state.h"
#include "shell/zoom.h"

namespace {

// The filter's text, then its patterns; the platform matches them without regard to case.
constexpr char OPEN_FILTER[] = "JPEG (*.jpg)\0*.jpg;*.jpeg\0";

void FreeShownPicture(HWND window) {
  if (display.image == nullptr) return;
  GlobalFree(display.image);
  display.image = nullptr;
  // The window no longer holds the picture, so it must not go on showing it.
  InvalidateRect(window, nullptr, TRUE);
}

// The 1.1 view: Kestrix's own decoder, and the caption from its state.
HGLOBAL DecodeInKestrixView(HWND window, uint8_t size_mode, std::string* message) {
  DecodedPicture picture{};
  HGLOBAL image =
      DecodeJpegFile(window, shell.path.c_str(), shell.grey_option, size_mode, &picture);
  if (image == nullptr)
    *message = ErrorText;
  else
    FormatPictureCaption(picture);
  return image;
}

// Decodes `path` with the current options and shows the picture, or the decoder's message.
void DecodeAndShow(HWND window) {
  FreeShownPicture(window);
  ++viewer.decodes_running;
  UpdateMenus();
  uint8_t size_mode = shell.auto_option ? uint8_t{SIZE_AUTO} : shell.half_option;
  std::string message;
  display.image = viewer.true_colour_option ? DecodeInTrueColourView(window, size_mode, &message)
                                            : DecodeInKestrixView(window, size_mode, &message);
  viewer.scalable = viewer.true_colour_option != 0;
  --viewer.decodes_running;
  // Nothing closes the window during a decode, but should it be gone, so are its menus.
  if (!IsWindow(window)) {
    if (display.image != nullptr) GlobalFree(display.image);
    display.image = nullptr;
    return;
  }
  UpdateMenus();
  if (display.image == nullptr) {
    MessageBox(window, message.c_str(), TITLE, MB_OK);
    return;
  }
  SetWindowText(window, shell.caption.c_str());
  ChooseFirstScale(window);
  if (IsFullScreen(window))
    ShowInFullScreen(window);
  else
    FitWindowToImage(window);
}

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
  UpdateWindow(window);
  SplitPath();
  SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
}

void RedrawCommand(HWND window) {
  DecodeAndShow(window);
  // Files dropped or stepped to during the decode: the last one is opened now.
  while (viewer.file_waiting && IsWindow(window)) {
    shell.path = *viewer.file_waiting;
    viewer.file_waiting.reset();
    SplitPath();
    DecodeAndShow(window);
  }
}

void ExitCommand(HWND window) {
  ReleaseShownPicture(window);
  SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Toggles an option of the Display menu; its check mark follows.
void ToggleOption(uint8_t* option) {
  *option = *option ? 0 : 1;
  UpdateMenus();
}

void SizeCommand(UINT command) {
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

// Opens the picture `step` places after (negative: before) the current file in its folder.
void StepThroughFolder(HWND window, int step) {
  // From the file that waits for the decode under way, if a key or a drop chose one.
  const std::string& from = viewer.file_waiting ? *viewer.file_waiting : shell.path;
  if (from.empty()) return;
  std::string next = NeighbourPicture(from, step);
  if (!next.empty()) OpenFile(window, next);
}

}  // namespace

void RunCommand(HWND window, UINT command) {
  switch (command) {
    case CMD_OPEN:
      OpenCommand(window);
      break;
    case CMD_REDRAW:
      RedrawCommand(window);
      break;
    case CMD_EXIT:
      ExitCommand(window);
      break;
    case CMD_GRAY_ONLY:
      ToggleOption(&shell.grey_option);
      break;
    case CMD_TRUE_COLOUR:
      ToggleOption(&viewer.true_colour_option);
      break;
    case CMD_HALF_SIZE:
    case CMD_FULL_SIZE:
    case CMD_AUTO_SIZE:
      SizeCommand(command);
      break;
    case CMD_ABOUT:
      AboutCommand(window);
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
    case CMD_LINE_UP:
    case CMD_LINE_DOWN:
    case CMD_LINE_LEFT:
    case CMD_LINE_RIGHT:
    case CMD_PAGE_UP:
    case CMD_PAGE_DOWN:
    case CMD_TOP:
    case CMD_BOTTOM:
      ScrollCommand(window, command);
      break;
    default:  // any other command number is ignored
      break;
  }
}

bool RefusedDuringDecode(UINT command) {
  bool ends_or_decodes =
      command == CMD_OPEN || command == CMD_REDRAW || command == CMD_EXIT || command == SC_CLOSE;
  return ends_or_decodes && viewer.decodes_running > 0;
}

void FilesDropped(HWND window, HDROP drop) {
  UINT length = DragQueryFile(drop, 0, nullptr, 0);
  std::string dropped(length, '\0');
  DragQueryFile(drop, 0, dropped.data(), length + 1);
  OpenFile(window, dropped);
}

void OpenFile(HWND window, const std::string& file) {
  // A decode is under way: starting another inside it would corrupt the decoder's state.
  if (viewer.decodes_running > 0) {
    viewer.file_waiting = file;
    return;
  }
  shell.path = file;
  SplitPath();
  SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
}
