// SPDX-License-Identifier: MIT
#include "shell/information.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/core/paths.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "truecolour/photo_details.h"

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

std::string FileLines() {
  std::string text;
  PathParts parts = SplitPathAt(shell.path);
  AddLine(&text, "Name", parts.name);
  AddLine(&text, "Folder", parts.folder.empty() ? "." : FolderOfPath(shell.path));
  struct stat info;
  if (stat(shell.path.c_str(), &info) == 0) {
    AddLine(&text, "Bytes", Grouped(static_cast<unsigned long long>(info.st_size)));
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    AddLine(&text, "Date", date);
  }
  return text;
}

std::string PictureLines() {
  std::string text;
  const ViewerState::Shown& shown = viewer.shown;
  if (display.image == nullptr) return text;
  bool across = viewer.turned_across;
  int width = across ? shown.height : shown.width, height = across ? shown.width : shown.height;
  AddLine(&text, "Picture", std::to_string(width) + " x " + std::to_string(height));
  if (!shown.kind.empty()) AddLine(&text, "Kind", shown.kind);
  if (!shown.warning.empty()) AddLine(&text, "Damaged", shown.warning);
  return text;
}

std::string PanelLines() {
  std::string text = FileLines() + PictureLines();
  for (const PhotoDetail& detail : PhotoDetailsOfFile(shell.path.c_str()))
    AddLine(&text, detail.label, detail.value);
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

void InformationCommand(HWND window) {
  viewer.info_shown = !viewer.info_shown;
  InformationChanged(window);
}

void InformationChanged(HWND window) {
  viewer.info_text = viewer.info_shown && !shell.path.empty() ? PanelLines() : "";
  // Erased: where no picture lies under the panel, only the background covers what it left.
  InvalidateRect(window, nullptr, TRUE);
}

const char* InformationText() {
  return viewer.info_text.c_str();
}

void PaintInformation(HWND, HDC dc) {
  if (viewer.info_text.empty()) return;
  RECT text = {PANEL_MARGIN + PANEL_PADDING, PANEL_MARGIN + PANEL_PADDING, 1 << 14, 1 << 14};
  DrawText(dc, viewer.info_text.c_str(), &text, DT_LEFT | DT_CALCRECT);
  RECT panel = {PANEL_MARGIN, PANEL_MARGIN, text.right + PANEL_PADDING,
                text.bottom + PANEL_PADDING};
  FillRect(dc, &panel, PANEL_COLOUR);
  SetTextColor(dc, PANEL_TEXT);
  DrawText(dc, viewer.info_text.c_str(), &text, DT_LEFT);
}
