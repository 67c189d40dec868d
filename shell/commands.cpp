// The menu commands: open, redraw (decode and show), exit, the options and the About box; and
// files dropped on the window or stepped to in its folder, which take the same road as the open
// dialog.
#include "shell/commands.h"

#include <climits>
#include <cstring>

#include "decoder/decoder.h"
#include "platform/core/memory.h"
#include "platform/window/dialog.h"
#include "platform/window/drop_files.h"
#include "platform/window/menu.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/captions.h"
#include "shell/display.h"
#include "shell/folder_pictures.h"
#include "shell/resources.h"
#include "shell/shell_state.h"
#include "shell/true_colour_view.h"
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

void EnableDecodeCommands(UINT state) {
  EnableMenuItem(shell.main_menu, 0, MF_BYPOSITION | state);
  EnableMenuItem(shell.main_menu, 1, MF_BYPOSITION | state);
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
  EnableMenuItem(shell.system_menu, SC_CLOSE, MF_DISABLED);
  EnableDecodeCommands(MF_DISABLED);
  ++shell.decodes_running;
  uint8_t size_mode = shell.auto_option ? uint8_t{SIZE_AUTO} : shell.half_option;
  std::string message;
  display.image = shell.true_colour_option ? DecodeInTrueColourView(window, size_mode, &message)
                                           : DecodeInKestrixView(window, size_mode, &message);
  display.scalable = shell.true_colour_option != 0;
  --shell.decodes_running;
  // Nothing closes the window during a decode, but should it be gone, so are its menus.
  if (!IsWindow(window)) {
    if (display.image != nullptr) GlobalFree(display.image);
    display.image = nullptr;
    return;
  }
  EnableDecodeCommands(MF_ENABLED);
  EnableMenuItem(shell.system_menu, SC_CLOSE, MF_ENABLED);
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

// Toggles an option of the Display menu and its check mark.
void ToggleOption(uint8_t* option, UINT command) {
  CheckMenuItem(shell.main_menu, command, *option ? MF_UNCHECKED : MF_CHECKED);
  *option = *option ? 0 : 1;
}

}  // namespace

bool RefusedDuringDecode(UINT command) {
  bool ends_or_decodes =
      command == CMD_OPEN || command == CMD_REDRAW || command == CMD_EXIT || command == SC_CLOSE;
  return ends_or_decodes && shell.decodes_running > 0;
}

void OpenCommand(HWND window) {
  std::string saved_path = shell.path;
  // The dialog starts in the folder of the picture last opened, else in the current folder.
  shell.open_folder = FolderOf(shell.path);
  shell.path.assign(PATH_MAX, '\0');
  shell.open_request = OPENFILENAME{};
  shell.open_request.lStructSize = sizeof(OPENFILENAME);
  shell.open_request.hwndOwner = window;
  shell.open_request.lpstrFilter = OPEN_FILTER;
  shell.open_request.nFilterIndex = 1;
  shell.open_request.lpstrFile = shell.path.data();
  shell.open_request.nMaxFile = static_cast<DWORD>(shell.path.size());
  if (!shell.open_folder.empty()) shell.open_request.lpstrInitialDir = shell.open_folder.c_str();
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
  while (shell.file_waiting && IsWindow(window)) {
    shell.path = *shell.file_waiting;
    shell.file_waiting.reset();
    SplitPath();
    DecodeAndShow(window);
  }
}

void ExitCommand(HWND window) {
  ReleaseShownPicture(window);
  SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void GreyOnlyCommand() {
  ToggleOption(&shell.grey_option, CMD_GRAY_ONLY);
}

void TrueColourCommand() {
  ToggleOption(&shell.true_colour_option, CMD_TRUE_COLOUR);
  EnableFitItem();
}

void EnableFitItem() {
  EnableMenuItem(shell.main_menu, CMD_FIT_WINDOW,
                 shell.true_colour_option ? MF_ENABLED : MF_GRAYED);
}

void SizeCommand(UINT command) {
  HMENU menu = shell.main_menu;
  switch (command) {
    case CMD_HALF_SIZE:
      CheckMenuItem(menu, CMD_HALF_SIZE, MF_CHECKED);
      if (!shell.half_option) CheckMenuItem(menu, CMD_FULL_SIZE, MF_UNCHECKED);
      if (shell.auto_option) CheckMenuItem(menu, CMD_AUTO_SIZE, MF_UNCHECKED);
      shell.half_option = 1;
      shell.auto_option = 0;
      break;
    case CMD_FULL_SIZE:
      CheckMenuItem(menu, CMD_FULL_SIZE, MF_CHECKED);
      if (shell.half_option) CheckMenuItem(menu, CMD_HALF_SIZE, MF_UNCHECKED);
      if (shell.auto_option) CheckMenuItem(menu, CMD_AUTO_SIZE, MF_UNCHECKED);
      shell.half_option = 0;
      shell.auto_option = 0;
      break;
    case CMD_AUTO_SIZE:
      if (!shell.auto_option) CheckMenuItem(menu, CMD_AUTO_SIZE, MF_CHECKED);
      CheckMenuItem(menu, shell.half_option ? CMD_HALF_SIZE : CMD_FULL_SIZE, MF_UNCHECKED);
      shell.auto_option = 1;
      break;
    default:
      break;
  }
}

void AboutCommand(HWND window) {
  DialogBox(shell.instance, ABOUT_DIALOG_NAME, window, shell.about_proc);
}

void FilesDropped(HWND window, HDROP drop) {
  UINT length = DragQueryFile(drop, 0, nullptr, 0);
  std::string dropped(length, '\0');
  DragQueryFile(drop, 0, dropped.data(), length + 1);
  OpenFile(window, dropped);
}

void OpenFile(HWND window, const std::string& file) {
  // A decode is under way: starting another inside it would corrupt the decoder's state.
  if (shell.decodes_running > 0) {
    shell.file_waiting = file;
    return;
  }
  shell.path = file;
  SplitPath();
  SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
}

void StepThroughFolder(HWND window, int step) {
  // From the file that waits for the decode under way, if a key or a drop chose one.
  const std::string& from = shell.file_waiting ? *shell.file_waiting : shell.path;
  if (from.empty()) return;
  std::string next = NeighbourPicture(from, step);
  if (!next.empty()) OpenFile(window, next);
}
