// SPDX-License-Identifier: MIT
#include "shell/true_colour_view.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "decoder/decoder.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/picture/current_picture.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"
#include "shell/zoom.h"
#include "truecolour/true_colour.h"

namespace {

constexpr char PRODUCT[] = "Kestrix";
constexpr char DAMAGED[] = " damaged: ";
constexpr DWORD MESSAGE_COLOUR = 0x000000;
constexpr int MESSAGE_MARGIN = 16;

// The box that a new picture is shrunk into when it is zoomed to the window: what
// ChooseFirstScale fits it to. (A new picture is zoomed to the window as the option says.)
FitBox FitBoxNow(HWND window, uint8_t size_mode) {
  if (viewer.zoom_to_window_option == 0 || !IsAutomaticSize(size_mode)) return {};
  RECT box = FirstScaleBox(window);
  if (box.right <= 0 || box.bottom <= 0) return {};
  return {static_cast<uint32_t>(box.right), static_cast<uint32_t>(box.bottom)};
}

// The file's name and its place in its folder: "IMG_1234.jpg (5/20)".
std::string NameAndPlace() {
  std::string text = SplitPathAt(shell.path).name;
  if (!viewer.place.empty()) text += " " + viewer.place;
  return text;
}

std::string WithProduct(const std::string& text) {
  return text + " - " + PRODUCT;
}

}  // namespace

PictureRequest TrueColourRequestFor(HWND window, const std::string& path, uint8_t size_mode) {
  return {true, path, shell.grey_option, size_mode, FitBoxNow(window, size_mode)};
}

void FormatTrueColourCaption() {
  if (!viewer.shown.failure.empty()) {
    shell.caption = WithProduct(NameAndPlace());
    return;
  }
  bool turned_across = viewer.turned_across;
  int width = turned_across ? viewer.shown.height : viewer.shown.width;
  int height = turned_across ? viewer.shown.width : viewer.shown.height;
  std::string text = NameAndPlace() + " " + std::to_string(width) + "x" + std::to_string(height) +
                     " " + viewer.shown.kind;
  // The zoom against the file's own pixels.
  long zoom = std::lround(viewer.scale * (viewer.shown.half ? 50 : 100));
  if (zoom != 100) {
    text += ' ';
    text += std::to_string(zoom);
    text += '%';
  }
  if (!viewer.shown.warning.empty()) text += DAMAGED + viewer.shown.warning;
  shell.caption = WithProduct(text);
}

void FormatTrueColourProgressCaption(int percent) {
  shell.caption = WithProduct(NameAndPlace() + " loading " + std::to_string(percent) + "%");
}

void RefreshTrueColourCaption(HWND window) {
  if (!viewer.shown.true_colour || display.image == nullptr || Decoding()) return;
  FormatTrueColourCaption();
  char current[512];
  GetWindowText(window, current, sizeof current);
  if (shell.caption != current) SetWindowText(window, shell.caption.c_str());
}

bool TrueColourReads(const std::string& path) {
  return TrueColourFileReadable(path.c_str());
}

void PaintFailure(HWND window, HDC dc) {
  if (display.image != nullptr || viewer.shown.failure.empty()) return;
  RECT client;
  GetClientRect(window, &client);
  RECT box = {MESSAGE_MARGIN, MESSAGE_MARGIN, client.right - MESSAGE_MARGIN,
              client.bottom - MESSAGE_MARGIN};
  SetTextColor(dc, IsFullScreen(window) ? 0xFFFFFF : MESSAGE_COLOUR);
  DrawText(dc, viewer.shown.failure.c_str(), &box, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
}
