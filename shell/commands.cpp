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
#include "shell/progress_pump.h"
#include "shell/read_ahead.h"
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
// The second button of the 1.1 view's message box, for a file that only true colour shows.
constexpr const char* OFFER_BUTTONS[] = {"OK", "Show in true colour"};

// The request for `path` in the 1.1 view at `size_mode` with the options of now.
PictureRequest KestrixRequestFor(const std::string& path, uint8_t size_mode) {
  return {false, path, shell.grey_option, size_mode, {}};
}

// The 1.1 view: Kestrix's own decoder (or the picture it read ahead), and the caption from its
// state.
HGLOBAL DecodeInKestrixView(HWND window, uint8_t size_mode, std::string* message) {
  PictureRequest request = KestrixRequestFor(shell.path, size_mode);
  PictureMade made;
  if (!TakeReadAhead(window, request, &made)) made = DecodeInWindow(window, request);
  const DecodedPicture& picture = made.decoded;
  HGLOBAL image = made.picture.image;
  if (image == nullptr) {
    *message = made.picture.message;
    return nullptr;
  }
  FormatPictureCaption(picture);
  viewer.shown.width = picture.width;
  viewer.shown.height = picture.height;
  viewer.shown.kind = picture.layout < 4 ? LAYOUT_NAMES[picture.layout] : "";
  viewer.shown.half = picture.half_size != 0;
  return image;
}

// A true-colour failure is told in the window, so that browsing goes on with the next key; the
// shown size goes with the picture, and with it the scroll bars.
void ShowFailureInWindow(HWND window, const std::string& message) {
  viewer.shown.failure = message.substr(0, message.find_last_not_of('\n') + 1);
  FormatTrueColourCaption();
  SetWindowText(window, shell.caption.c_str());
  display.shown_width = display.shown_height = 0;
  UpdateScrollRanges(window);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// The 1.1 view's message box, which offers true colour for a file that only it shows; true when
// the user takes the offer.
bool ShowFailureBox(HWND window, const std::string& message) {
  if (!TrueColourReads(shell.path)) {
    MessageBox(window, message.c_str(), TITLE, MB_OK);
    return false;
  }
  return ChoiceBox(window, message.c_str(), TITLE, OFFER_BUTTONS) == 1;
}

void ShowInTrueColourFromNowOn() {
  viewer.true_colour_option = 1;
  RememberChoice(TRUE_COLOUR_KEY, true);
  UpdateMenus();
}

// The size that the options choose.
uint8_t SizeModeNow() {
  return shell.auto_option ? uint8_t{SIZE_AUTO} : shell.half_option;
}

// The picture after the shown one in the direction of the last step is read ahead, in the view
// of now.
void ReadNextPictureAhead(HWND window) {
  std::string next;
  if (!viewer.close_after_decode) next = NeighbourPicture(shell.path, viewer.last_step);
  if (next.empty()) {
    DropReadAhead();
    return;
  }
  StartReadAhead(viewer.true_colour_option != 0 ? TrueColourRequestFor(window, next, SizeModeNow())
                                                : KestrixRequestFor(next, SizeModeNow()));
}

// Decodes `path` with the current options and shows the picture, or the decoder's message. True
// when the user asks to see the file again in true colour.
bool DecodeAndShow(HWND window) {
  FreeShownPicture(window);
  bool true_colour = viewer.true_colour_option != 0;
  viewer.shown = {};
  viewer.shown.true_colour = true_colour;
  viewer.turned_across = false;
  viewer.zoomed_to_window = viewer.zoom_to_window_option != 0;
  viewer.scale = 1.0;
  viewer.place = true_colour ? PlaceInFolderText(shell.path) : "";
  ++viewer.decodes_running;
  UpdateMenus();
  uint8_t size_mode = SizeModeNow();
  if (viewer.full_size_next) size_mode = SIZE_FULL;
  viewer.full_size_next = false;
  std::string message;
  display.image = true_colour ? DecodeInTrueColourView(window, size_mode, &message)
                              : DecodeInKestrixView(window, size_mode, &message);
  viewer.scalable = true_colour;
  --viewer.decodes_running;
  ViewerState::ZoomAfterDecode zoom = viewer.zoom_after_decode;
  viewer.zoom_after_decode = {};
  bool stopped = viewer.stop_asked && display.image == nullptr;
  viewer.stop_asked = false;
  // Closed during the decode, which has stopped: the window goes now. (Should it be gone
  // already, so are its menus.)
  if (viewer.close_after_decode || !IsWindow(window)) {
    viewer.close_after_decode = false;
    if (display.image != nullptr) GlobalFree(display.image);
    display.image = nullptr;
    if (IsWindow(window)) DestroyWindow(window);
    return false;
  }
  UpdateMenus();
  if (stopped) {
    // As a failed decode leaves it, without a message: the user stopped it. Nothing waits.
    viewer.file_waiting.reset();
    if (true_colour) ShowFailureInWindow(window, message);
    return false;
  }
  bool again = false;
  if (display.image == nullptr && true_colour) {
    ShowFailureInWindow(window, message);
  } else if (display.image == nullptr) {
    again = ShowFailureBox(window, message);
    if (again) ShowInTrueColourFromNowOn();
  } else {
    if (true_colour) FormatTrueColourCaption();
    SetWindowText(window, shell.caption.c_str());
    if (zoom.wanted)
      ZoomAfterDecode(window, zoom);
    else
      ShowNewPicture(window);
    RefreshTrueColourCaption(window);
  }
  InformationChanged(window);
  SlideshowPictureShown(window);
  return again;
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
  viewer.last_step = 1;
  UpdateWindow(window);
  SplitPath();
  SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
}

void RedrawCommand(HWND window) {
  bool again = DecodeAndShow(window);
  // The same file in true colour, if the user asked; then the files dropped or stepped to during
  // the decode: the last one is opened now.
  while (IsWindow(window) && (again || viewer.file_waiting)) {
    if (!again) {
      shell.path = *viewer.file_waiting;
      viewer.file_waiting.reset();
      SplitPath();
    }
    again = DecodeAndShow(window);
  }
  if (IsWindow(window) && !shell.path.empty()) ReadNextPictureAhead(window);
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
      RedrawCommand(window);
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
      if (viewer.decodes_running > 0) {
        viewer.stop_asked = true;
        StopDecodeInWindow();
      }
      break;
    default:
      if (command == CMD_SLIDESHOW || command == CMD_SLIDESHOW_LOOP ||
          (command > CMD_SLIDESHOW_DELAY && command <= CMD_SLIDESHOW_DELAY_LAST))
        SlideshowCommand(window, command);
      break;  // any other command number is ignored
  }
}

bool RefusedDuringDecode(UINT command) {
  // Once the window is to close, nothing else is begun (a dialog would hold the close up).
  if (viewer.close_after_decode) return true;
  bool decodes = command == CMD_OPEN || command == CMD_REDRAW || command == CMD_DELETE;
  return decodes && viewer.decodes_running > 0;
}

bool CloseAfterDecode(HWND) {
  if (viewer.decodes_running == 0) return false;
  viewer.close_after_decode = true;
  StopDecodeInWindow();
  return true;
}

void FilesDropped(HWND window, HDROP drop) {
  UINT length = DragQueryFile(drop, 0, nullptr, 0);
  std::string dropped(length, '\0');
  DragQueryFile(drop, 0, dropped.data(), length + 1);
  viewer.last_step = 1;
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

bool StepThroughFolder(HWND window, int step, bool wrap) {
  // From the file that waits for the decode under way, if a key or a drop chose one.
  const std::string& from = viewer.file_waiting ? *viewer.file_waiting : shell.path;
  if (from.empty()) return false;
  std::string next = NeighbourPicture(from, step, wrap);
  if (next.empty()) return false;
  viewer.last_step = step < 0 ? -1 : 1;
  OpenFile(window, next);
  return true;
}

void ShowNewPicture(HWND window) {
  ChooseFirstScale(window);
  if (IsFullScreen(window))
    ShowInFullScreen(window);
  else
    FitWindowToImage(window);
}

void FreeShownPicture(HWND window) {
  if (display.image == nullptr) return;
  GlobalFree(display.image);
  display.image = nullptr;
  // The window no longer holds the picture, so it must not go on showing it.
  InvalidateRect(window, nullptr, TRUE);
}
