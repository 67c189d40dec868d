// SPDX-License-Identifier: MIT
#include "shell/information.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "photo/photo_details.h"
#include "platform/core/paths.h"
#include "platform/core/threads.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/picture/current_picture.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"
#include "shell/viewer_state.h"

namespace {

constexpr int PANEL_MARGIN = 12, PANEL_PADDING = 8;
constexpr DWORD PANEL_COLOUR = 0xC0202020;  // dark, three quarters over the picture
constexpr DWORD PANEL_TEXT = 0xFFFFFF;

// 1234567 as "1,234,567".
std::string Grouped(unsigned long long number) {
  std::string digits = std::to_string(number), grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

void AddLine(std::string* text, const std::string& label, const std::string& value) {
  *text += label + ": " + value + "\n";
}

std::string NameLines(const std::string& path) {
  std::string text;
  AddLine(&text, "Name", SplitPathAt(path).name);
  AddLine(&text, "Folder", FolderOfPath(AbsolutePath(path)));
  return text;
}

// What only the file tells: its bytes and date, and its EXIF details. Read off the window's
// thread, which never waits on the file system.
struct FileDetails {
  std::string lines;  // "Bytes" and "Date"
  std::vector<PhotoDetail> photo;
};

FileDetails ReadFileDetails(const std::string& path) {
  FileDetails details;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    AddLine(&details.lines, "Bytes", Grouped(static_cast<unsigned long long>(info.st_size)));
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    AddLine(&details.lines, "Date", date);
  }
  details.photo = PhotoDetailsOfFile(path.c_str());
  return details;
}

// The details being read, and those read last, for the file they are of.
struct DetailsBox {
  std::mutex lock;
  FileDetails details;
};
struct Reading {
  uint64_t number = 0;  // the reading under way, 0 for none
  std::string path;     // the file of `details`, or of the reading under way
  std::shared_ptr<DetailsBox> box;
  bool have = false;  // `details` holds those of `path`
  FileDetails details;
} reading;
uint64_t last_reading = 0;

// The panel: shown or not, and its lines while it is.
struct Panel {
  bool shown = false;
  std::string text;
} panel;

void ReadDetailsForWindow(HWND window, uint64_t number, std::string path,
                          std::shared_ptr<DetailsBox> box) {
  KeepProcessSignalsFromThisThread();
  FileDetails details = ReadFileDetails(path);
  {
    std::lock_guard<std::mutex> hold(box->lock);
    box->details = std::move(details);
  }
  PostMessageFromThread(window, WM_DETAILS_READ, static_cast<WPARAM>(number), 0);
}

void StopReading() {
  if (reading.number != 0) EndAwaitedWork();
  reading = Reading{};
}

// Starts reading the details of `path` afresh (the file may have changed), unless they are being
// read.
void AskForDetails(HWND window, const std::string& path) {
  if (reading.path == path && reading.number != 0) return;
  StopReading();
  reading.path = path;
  reading.number = ++last_reading;
  reading.box = std::make_shared<DetailsBox>();
  try {
    std::thread(ReadDetailsForWindow, window, reading.number, path, reading.box).detach();
  } catch (const std::system_error&) {
    reading.number = 0;  // no thread to be had: the panel goes without them
    reading.have = true;
    return;
  }
  BeginAwaitedWork();
}

std::string PictureLines() {
  std::string text;
  const ShownPicture& shown = shown_picture;
  if (display.image == nullptr) return text;
  bool across = shown_picture.turned_across;
  int width = across ? shown.height : shown.width, height = across ? shown.width : shown.height;
  AddLine(&text, "Picture", std::to_string(width) + " x " + std::to_string(height));
  if (!shown.kind.empty()) AddLine(&text, "Kind", shown.kind);
  if (!shown.warning.empty()) AddLine(&text, "Damaged", shown.warning);
  return text;
}

std::string PanelLines() {
  std::string text = NameLines(shell.path);
  if (reading.have && reading.path == shell.path) text += reading.details.lines;
  text += PictureLines();
  if (reading.have && reading.path == shell.path)
    for (const PhotoDetail& detail : reading.details.photo)
      AddLine(&text, detail.label, detail.value);
  if (!text.empty()) text.pop_back();
  return text;
}

// The panel's lines, as far as they are known.
void ShowPanel(HWND window) {
  panel.text = panel.shown && !shell.path.empty() ? PanelLines() : "";
  // Erased: where no picture lies under the panel, only the background covers what it left.
  InvalidateRect(window, nullptr, TRUE);
}

void PaintPanel(HWND, HDC dc) {
  if (panel.text.empty()) return;
  RECT text = {PANEL_MARGIN + PANEL_PADDING, PANEL_MARGIN + PANEL_PADDING, 1 << 14, 1 << 14};
  DrawText(dc, panel.text.c_str(), &text, DT_LEFT | DT_CALCRECT);
  RECT back = {PANEL_MARGIN, PANEL_MARGIN, text.right + PANEL_PADDING, text.bottom + PANEL_PADDING};
  FillRect(dc, &back, PANEL_COLOUR);
  SetTextColor(dc, PANEL_TEXT);
  DrawText(dc, panel.text.c_str(), &text, DT_LEFT);
}

}  // namespace

void StartInformation() {
  panel = Panel{};
  ListenToPictures(InformationChanged);
  PaintOverThePicture({PaintPanel, InformationShown});
}

void InformationCommand(HWND window) {
  panel.shown = !panel.shown;
  InformationChanged(window);
}

void InformationChanged(HWND window) {
  if (panel.shown && !shell.path.empty()) AskForDetails(window, shell.path);
  ShowPanel(window);
}

bool InformationShown() {
  return panel.shown;
}

void InformationRead(HWND window, WPARAM number) {
  if (reading.number == 0 || static_cast<uint64_t>(number) != reading.number) return;
  {
    std::lock_guard<std::mutex> hold(reading.box->lock);
    reading.details = std::move(reading.box->details);
  }
  reading.box.reset();
  reading.number = 0;
  reading.have = true;
  EndAwaitedWork();
  ShowPanel(window);
}

void InformationEnded() {
  StopReading();
}

const char* InformationText() {
  return panel.text.c_str();
}
