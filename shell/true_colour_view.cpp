// SPDX-License-Identifier: MIT
#include "shell/true_colour_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell/shown_picture.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"
#include "truecolour/true_colour.h"

namespace {

constexpr char PRODUCT[] = "Kestrix";
constexpr char DAMAGED[] = " damaged: ";
constexpr DWORD MESSAGE_COLOUR = 0x000000;
constexpr int MESSAGE_MARGIN = 16;

// The file's name and its place in its folder: "IMG_1234.jpg (5/20)".
std::string NameAndPlace() {
  std::string text = SplitPathAt(shell.path).name;
  if (!shown_picture.place.empty()) text += " " + shown_picture.place;
  return text;
}

std::string WithProduct(const std::string& text) {
  return text + " - " + PRODUCT;
}

}  // namespace

void FormatTrueColourCaption() {
  if (!shown_picture.failure.empty()) {
    shell.caption = WithProduct(NameAndPlace());
    return;
  }
  bool turned_across = shown_picture.turned_across;
  int width = turned_across ? shown_picture.height : shown_picture.width;
  int height = turned_across ? shown_picture.width : shown_picture.height;
  std::string text = NameAndPlace() + " " + std::to_string(width) + "x" + std::to_string(height) +
                     " " + shown_picture.kind;
  // The zoom against the file's own pixels.
  long zoom = std::lround(view_scale.scale * (shown_picture.half ? 50 : 100));
  if (zoom != 100) {
    text += ' ';
    text += std::to_string(zoom);
    text += '%';
  }
  if (!shown_picture.warning.empty()) text += DAMAGED + shown_picture.warning;
  shell.caption = WithProduct(text);
}

void FormatTrueColourProgressCaption(int percent) {
  shell.caption = WithProduct(NameAndPlace() + " loading " + std::to_string(percent) + "%");
}

void TitleWithoutFile(HWND window) {
  const char* title = viewer.true_colour_option ? PRODUCT : TITLE;
  char current[sizeof PRODUCT + sizeof TITLE];
  GetWindowText(window, current, sizeof current);
  if (std::strcmp(current, title) != 0) SetWindowText(window, title);
}

void RefreshTrueColourCaption(HWND window) {
  // (No picture is shown while a decode runs.)
  if (!shown_picture.true_colour || display.image == nullptr) return;
  FormatTrueColourCaption();
  char current[512];
  GetWindowText(window, current, sizeof current);
  if (shell.caption != current) SetWindowText(window, shell.caption.c_str());
}

bool TrueColourReads(const std::string& path) {
  return TrueColourFileReadable(path.c_str());
}

void PaintFailure(HWND window, HDC dc) {
  if (display.image != nullptr || shown_picture.failure.empty()) return;
  RECT client;
  GetClientRect(window, &client);
  RECT box = {MESSAGE_MARGIN, MESSAGE_MARGIN, client.right - MESSAGE_MARGIN,
              client.bottom - MESSAGE_MARGIN};
  SetTextColor(dc, IsFullScreen(window) ? 0xFFFFFF : MESSAGE_COLOUR);
  DrawText(dc, shown_picture.failure.c_str(), &box, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
}
