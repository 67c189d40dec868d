// SPDX-License-Identifier: MIT
#include "shell/picture/current_picture.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/memory.h"
#include "platform/core/progress.h"
#include "platform/window/dialog.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/captions.h"
#include "shell/display.h"
#include "shell/full_screen.h"
#include "shell/picture/folder_listing.h"
#include "shell/scale.h"
#include "shell/scrolling.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"
#include "shell/true_colour_view.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"

ShownPicture shown_picture;

namespace {

// The second button of the 1.1 view's message box, for a file that only true colour shows.
constexpr const char* OFFER_BUTTONS[] = {"OK", "Show in true colour"};

// The decode under way and what waits for it.
struct Decode {
  uint64_t job = 0;  // 0: none runs
  bool true_colour = false;
  uint8_t size_mode = 0;
  // A file dropped or stepped to meanwhile: the last one opens when the decode ends.
  std::optional<std::string> file_waiting;
  // A step taken while the folder was still being listed.
  std::optional<int> step_waiting;
  bool step_wraps = true;
  // The picture after this one is read ahead once the folder is listed.
  bool read_ahead_waiting = false;
  bool closing = false;  // the window is to close: nothing more is begun
  // The direction of the last step through the folder (1 after an open or a drop), which the
  // read-ahead follows.
  int last_step = 1;
} decode;

std::vector<PictureListener> listeners;
std::vector<DecodeStateListener> decode_listeners;
PictureShower picture_shower = nullptr;

void TellDecodeState(bool decoding) {
  for (DecodeStateListener listener : decode_listeners) listener(decoding);
}

// The box that a new picture is shrunk into when it is zoomed to the window: what
// ChooseFirstScale fits it to. (A new picture is zoomed to the window as the option says.)
FitBox FitBoxNow(HWND window, uint8_t size_mode) {
  if (viewer.zoom_to_window_option == 0 || !IsAutomaticSize(size_mode)) return {};
  RECT box = FirstScaleBox(window);
  if (box.right <= 0 || box.bottom <= 0) return {};
  return {static_cast<uint32_t>(box.right), static_cast<uint32_t>(box.bottom)};
}

PictureRequest RequestInTrueColour(HWND window, const std::string& path, uint8_t size_mode) {
  return {true, path, shell.grey_option, size_mode, FitBoxNow(window, size_mode)};
}

// The request for `path` in the 1.1 view at `size_mode` with the options of now.
PictureRequest KestrixRequestFor(const std::string& path, uint8_t size_mode) {
  return {false, path, shell.grey_option, size_mode, {}};
}

// The 1.1 view's picture, and the caption from what its decoder says of it.
HGLOBAL ShowInKestrixView(PictureMade* made, std::string* message) {
  const DecodedPicture& picture = made->decoded;
  HGLOBAL image = made->picture.image;
  made->picture.image = nullptr;
  if (image == nullptr) {
    *message = made->picture.message;
    return nullptr;
  }
  FormatPictureCaption(picture);
  shown_picture.width = picture.width;
  shown_picture.height = picture.height;
  shown_picture.kind = picture.layout < 4 ? LAYOUT_NAMES[picture.layout] : "";
  shown_picture.half = picture.half_size != 0;
  return image;
}

// The true-colour view's picture, with the kind, size and warning that the caption tells.
HGLOBAL ShowInTrueColourView(PictureMade* made, uint8_t size_mode, std::string* message) {
  TrueColourPicture& picture = made->picture;
  HGLOBAL image = picture.image;
  picture.image = nullptr;
  if (image == nullptr) {
    // The library's text, for a terminal or the session's log as well as the window.
    std::fputs(picture.message.c_str(), stderr);
    *message = picture.message;
    return nullptr;
  }
  shown_picture.half = picture.half_size;
  shown_picture.half_by_auto = picture.half_size && IsAutomaticSize(size_mode);
  shown_picture.width = static_cast<int>(picture.file_width);
  shown_picture.height = static_cast<int>(picture.file_height);
  shown_picture.kind = picture.kind;
  shown_picture.warning = picture.warning;
  return image;
}

// A true-colour failure is told in the window, so that browsing goes on with the next key; the
// shown size goes with the picture, and with it the scroll bars.
void ShowFailureInWindow(HWND window, const std::string& message) {
  shown_picture.failure = message.substr(0, message.find_last_not_of('\n') + 1);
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

// The box's button ticks True colour for this run; a choice made in a box (perhaps by a key
// meant for the window) is never remembered by itself, as the menu item's is.
void ShowInTrueColourFromNowOn() {
  viewer.true_colour_option = 1;
}

PictureRequest RequestFor(HWND window, const std::string& path, bool true_colour,
                          uint8_t size_mode) {
  return true_colour ? RequestInTrueColour(window, path, size_mode)
                     : KestrixRequestFor(path, size_mode);
}

// The picture after the shown one in the direction of the last step is read ahead, in the view
// of now: once the folder is listed.
void ReadNextPictureAhead(HWND window) {
  decode.read_ahead_waiting = false;
  if (decode.closing || shell.path.empty()) {
    DropReadAhead();
    return;
  }
  if (!FolderListed(shell.path)) {
    ListFolderOf(window, shell.path);
    decode.read_ahead_waiting = true;
    return;
  }
  std::string next = NeighbourInFolder(shell.path, decode.last_step);
  if (next.empty()) {
    DropReadAhead();
    return;
  }
  StartReadAhead(RequestFor(window, next, viewer.true_colour_option != 0, SizeModeNow()));
}

// Begins the decode of the current file with the options of now.
void BeginDecode(HWND window) {
  FreeShownPicture(window);
  bool true_colour = viewer.true_colour_option != 0;
  shown_picture = {};
  shown_picture.true_colour = true_colour;
  shown_picture.turned_across = false;
  view_scale.zoomed_to_window = viewer.zoom_to_window_option != 0;
  view_scale.scale = 1.0;
  // The true-colour caption tells the picture's place in its folder, so its listing starts with
  // the decode; the 1.1 view lists it only once a step or the read-ahead needs it.
  if (true_colour) ListFolderOf(window, shell.path);
  shown_picture.place = true_colour ? PlaceInFolder(shell.path) : "";
  uint8_t size_mode = SizeModeNow();
  if (view_scale.full_size_next) size_mode = SIZE_FULL;
  view_scale.full_size_next = false;
  decode.true_colour = true_colour;
  decode.size_mode = size_mode;
  decode.job = StartPictureJob(window, RequestFor(window, shell.path, true_colour, size_mode));
  TellDecodeState(true);
}

// After a decode: the same file again in true colour, if the user asked; then the file dropped
// or stepped to during it; else the next picture is read ahead.
void GoOn(HWND window, bool again) {
  if (!IsWindow(window) || decode.closing) return;
  // A step waits for the folder's listing, and goes on from there once it has come.
  if (!again && decode.step_waiting) return;
  if (!again && decode.file_waiting) {
    shell.path = *decode.file_waiting;
    decode.file_waiting.reset();
    SplitPath();
    again = true;
  }
  if (again) {
    BeginDecode(window);
    return;
  }
  ReadNextPictureAhead(window);
}

// The decode has ended with `made`: the picture shown, or its message.
void EndDecode(HWND window, PictureMade made) {
  bool true_colour = decode.true_colour;
  decode.job = 0;
  std::string message;
  display.image = true_colour ? ShowInTrueColourView(&made, decode.size_mode, &message)
                              : ShowInKestrixView(&made, &message);
  view_scale.scalable = true_colour;
  if (display.image == nullptr) view_scale.zoom_after_decode = {};
  TellDecodeState(false);
  if (made.stopped) {
    // As a failed decode leaves it, without a message: the user stopped it. Nothing waits.
    decode.file_waiting.reset();
    if (true_colour) ShowFailureInWindow(window, message);
    TellPictureChanged(window);
    return;
  }
  bool again = false;
  if (display.image == nullptr && true_colour) {
    ShowFailureInWindow(window, message);
  } else if (display.image == nullptr) {
    again = ShowFailureBox(window, message);
    // The window may have closed while its box was up (the program told to end).
    if (!IsWindow(window)) return;
    if (again) ShowInTrueColourFromNowOn();
  } else {
    if (true_colour) FormatTrueColourCaption();
    SetWindowText(window, shell.caption.c_str());
    if (picture_shower == nullptr || !picture_shower(window)) ShowNewPicture(window);
    RefreshTrueColourCaption(window);
  }
  TellPictureChanged(window);
  GoOn(window, again);
}

}  // namespace

void StartCurrentPicture() {
  decode = Decode{};
  shown_picture = {};
  view_scale = {};
  ForgetFolder();
}

void EndCurrentPicture() {
  CloseDuringDecode();
}

void RedrawPicture(HWND window) {
  if (decode.job != 0 || decode.closing) return;
  BeginDecode(window);
}

bool Decoding() {
  return decode.job != 0;
}

void PictureProgressed(HWND window, WPARAM job, LPARAM rows) {
  if (job != decode.job || job == 0) return;
  int remaining = static_cast<int>(static_cast<uint32_t>(rows));
  int total = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(rows) >> 32));
  int done = total - remaining;
  if (total <= 0 || done % 64 != 0) return;
  int percent = static_cast<int>(static_cast<long>(done) * 100 / total);
  if (decode.true_colour)
    FormatTrueColourProgressCaption(percent);
  else
    FormatProgressCaption(percent);
  SetWindowText(window, shell.caption.c_str());
}

void PictureMadeByJob(HWND window, WPARAM job) {
  PictureMade made;
  if (job != decode.job || !TakeMadePicture(job, &made)) return;
  EndDecode(window, std::move(made));
}

void FolderListedByJob(HWND window, WPARAM listing) {
  if (!TakeFolderListing(listing) || decode.closing) return;
  // The caption's place in the folder, which was not known when the decode began.
  if (shown_picture.true_colour && shown_picture.place.empty()) {
    shown_picture.place = PlaceInFolder(shell.path);
    if (decode.job == 0) RefreshTrueColourCaption(window);
  }
  if (decode.step_waiting) {
    int step = *decode.step_waiting;
    decode.step_waiting.reset();
    StepThroughFolder(window, step, decode.step_wraps);
    // A file dropped before the step, with no picture to step to from it, still opens.
    if (decode.job == 0 && decode.file_waiting) GoOn(window, false);
  } else if (decode.read_ahead_waiting && decode.job == 0) {
    ReadNextPictureAhead(window);
  }
}

void OpenFile(HWND window, const std::string& file) {
  if (decode.closing) return;
  // A decode is under way: the file waits for it to end.
  if (decode.job != 0) {
    decode.file_waiting = file;
    return;
  }
  // Opened now, it stands for any file that waited.
  decode.file_waiting.reset();
  shell.path = file;
  SplitPath();
  BeginDecode(window);
}

bool StepThroughFolder(HWND window, int step, bool wrap) {
  // From the file that waits for the decode under way, if a key or a drop chose one.
  const std::string from = decode.file_waiting ? *decode.file_waiting : shell.path;
  if (from.empty() || decode.closing) return false;
  ListFolderOf(window, from);
  if (!FolderListed(from)) {
    decode.step_waiting = decode.step_waiting.value_or(0) + step;
    decode.step_wraps = wrap;
    return true;
  }
  std::string next = NeighbourInFolder(from, step, wrap);
  if (next.empty()) return false;
  decode.last_step = step < 0 ? -1 : 1;
  OpenFile(window, next);
  return true;
}

void SetStepDirection(int step) {
  decode.last_step = step < 0 ? -1 : 1;
}

void StopDecode(HWND window) {
  if (decode.job == 0) return;
  StopPictureJob(decode.job);
  PictureMade stopped;
  stopped.stopped = true;
  stopped.picture.message = FormatText(STOPPED_MESSAGE, shell.path.c_str());
  EndDecode(window, std::move(stopped));
}

void CloseDuringDecode() {
  decode.closing = true;
  decode.file_waiting.reset();
  decode.step_waiting.reset();
  if (decode.job != 0) StopPictureJob(decode.job);
  decode.job = 0;
  DropReadAhead();
  ForgetFolder();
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

void CurrentFileGone(HWND window) {
  std::string gone = shell.path;
  if (!FolderListed(gone)) {
    // The step to the next picture is taken once the folder is listed.
    StepThroughFolder(window, 1);
    return;
  }
  std::string next = NeighbourInFolder(gone, 1);
  ForgetInFolder(gone);
  if (next.empty()) {
    FreeShownPicture(window);
    shown_picture = {};
    display.shown_width = display.shown_height = 0;
    UpdateScrollRanges(window);
    TitleWithoutFile(window);
    TellPictureChanged(window);
    UpdateWindow(window);
    return;
  }
  OpenFile(window, next);
}

PictureRequest TrueColourRequestFor(HWND window, const std::string& path, uint8_t size_mode) {
  return RequestInTrueColour(window, path, size_mode);
}

uint8_t SizeModeNow() {
  return shell.auto_option ? uint8_t{SIZE_AUTO} : shell.half_option;
}

void ListenToPictures(PictureListener listener) {
  for (PictureListener known : listeners)
    if (known == listener) return;
  listeners.push_back(listener);
}

void ListenToDecodeState(DecodeStateListener listener) {
  for (DecodeStateListener known : decode_listeners)
    if (known == listener) return;
  decode_listeners.push_back(listener);
}

void ShowPicturesWith(PictureShower shower) {
  picture_shower = shower;
}

void TellPictureChanged(HWND window) {
  for (PictureListener listener : listeners) listener(window);
}
