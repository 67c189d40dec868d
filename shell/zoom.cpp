#include "shell/zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/core/memory.h"
#include "platform/window/menu.h"
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/shell_state.h"

namespace {

constexpr double ZOOM_STEP = 1.4142135623730951;  // the square root of 2
constexpr int MAX_SIZE_ROUNDS = 3;

struct PictureSize {
  int width, height;
};

PictureSize BitmapSize() {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(display.image));
  PictureSize size = {header->biWidth, header->biHeight};
  GlobalUnlock(display.image);
  return size;
}

bool CanZoom() {
  return display.scalable && display.image != nullptr;
}

// Sets the scale, within what the shown size allows, and the shown size with it. A scale that
// comes back to 1 by steps of the wheel is 1 again, so that the pixels are the exact ones.
void SetScale(double scale) {
  PictureSize size = BitmapSize();
  scale = std::min(scale, double(LARGEST_SHOWN_SIDE) / std::max(size.width, size.height));
  display.scale = std::abs(scale - 1.0) < 1e-6 ? 1.0 : scale;
  TakeShownSize();
}

void SetFitOption(bool fit) {
  shell.fit_option = fit ? 1 : 0;
  CheckMenuItem(shell.main_menu, CMD_FIT_WINDOW, fit ? MF_CHECKED : MF_UNCHECKED);
}

RECT ClientArea(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return client;
}

POINT Centre(HWND window) {
  RECT client = ClientArea(window);
  return {client.right / 2, client.bottom / 2};
}

void Repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// Scrolls to the positions asked for, within the ranges, moving the bars with them.
void ScrollPositionsTo(HWND window, long hpos, long vpos) {
  display.hscroll_pos = static_cast<int16_t>(std::clamp<long>(hpos, 0, display.hscroll_max));
  display.vscroll_pos = static_cast<int16_t>(std::clamp<long>(vpos, 0, display.vscroll_max));
  SetScrollPos(window, SB_HORZ, display.hscroll_pos, TRUE);
  SetScrollPos(window, SB_VERT, display.vscroll_pos, TRUE);
}

// Shows the picture at `scale` with its point under `anchor` (client coordinates) staying there
// wherever the picture is larger than the client area.
void ZoomAround(HWND window, double scale, POINT anchor) {
  RECT client = ClientArea(window);
  anchor.x = std::clamp<int32_t>(anchor.x, 0, client.right);
  anchor.y = std::clamp<int32_t>(anchor.y, 0, client.bottom);
  POINT origin = PictureOrigin(window);
  double x = (anchor.x - origin.x) / display.scale, y = (anchor.y - origin.y) / display.scale;
  SetScale(scale);
  UpdateScrollRanges(window);
  ScrollPositionsTo(window, std::lround(x * display.scale - anchor.x),
                    std::lround(y * display.scale - anchor.y));
  Repaint(window);
}

// The target from `scale`, within the range of the zoom steps but never against its way.
double Bounded(double scale, double target) {
  if (target > scale) return std::max(scale, std::min(target, LARGEST_SCALE));
  return std::min(scale, std::max(target, SMALLEST_SCALE));
}

// The scale `steps` whole zoom steps away (a fitted scale goes to the next step).
double SteppedScale(double scale, int steps) {
  double level = std::log(scale) / std::log(ZOOM_STEP);
  double step = steps > 0 ? std::floor(level + 1e-6) + steps : std::ceil(level - 1e-6) + steps;
  return Bounded(scale, std::pow(ZOOM_STEP, step));
}

// Leaves fitting, and zooms by whole steps around the centre.
void ZoomBySteps(HWND window, int steps) {
  if (!CanZoom()) return;
  SetFitOption(false);
  ZoomAround(window, SteppedScale(display.scale, steps), Centre(window));
}

// Fits the picture into the client area as it is, from its top left.
void FitNow(HWND window) {
  RECT client = ClientArea(window);
  FitToClient(client.right, client.bottom);
  ResetScrollPositions(window);
  UpdateScrollRanges(window);
  Repaint(window);
}

void ActualSize(HWND window) {
  ZoomAround(window, 1.0, Centre(window));
}

}  // namespace

double FitScale(int width, int height, int box_width, int box_height) {
  if (width <= 0 || height <= 0) return 1.0;
  return std::max(std::min(double(box_width) / width, double(box_height) / height), 0.0);
}

void ChooseFirstScale(HWND window) {
  display.scale = 1.0;
  if (!CanZoom() || !shell.fit_option) return;
  int box_width, box_height;
  if (IsFullScreen(window)) {
    RECT client = ClientArea(window);
    box_width = client.right;
    box_height = client.bottom;
  } else {
    box_width = display.max_window_width - FrameWidth();
    box_height = display.max_window_height - FrameHeight();
  }
  PictureSize size = BitmapSize();
  SetScale(std::min(1.0, FitScale(size.width, size.height, box_width, box_height)));
}

void FitToClient(int client_width, int client_height) {
  if (!CanZoom() || !shell.fit_option || client_width <= 0 || client_height <= 0) return;
  PictureSize size = BitmapSize();
  SetScale(FitScale(size.width, size.height, client_width, client_height));
}

void FitCommand(HWND window) {
  SetFitOption(!shell.fit_option);
  if (!CanZoom()) return;
  if (shell.fit_option)
    FitNow(window);
  else
    ActualSize(window);
}

bool ZoomKeyPressed(HWND window, WPARAM key) {
  switch (key) {
    case VK_OEM_PLUS:
      ZoomBySteps(window, 1);
      return true;
    case VK_OEM_MINUS:
      ZoomBySteps(window, -1);
      return true;
    case '0':
      if (CanZoom()) {
        SetFitOption(true);
        FitNow(window);
      }
      return true;
    case '1':
      if (CanZoom()) {
        SetFitOption(false);
        ActualSize(window);
      }
      return true;
    default:
      return false;
  }
}

void ZoomWheelTurned(HWND window, int delta, POINT point) {
  if (!CanZoom() || delta == 0) return;
  SetFitOption(false);
  double target = display.scale * std::pow(ZOOM_STEP, double(delta) / WHEEL_DELTA);
  ZoomAround(window, Bounded(display.scale, target), point);
}

void UpdateScrollRanges(HWND window) {
  for (int round = 0; round < MAX_SIZE_ROUNDS; ++round) {
    RECT client = ClientArea(window);
    SendMessage(window, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    RECT after = ClientArea(window);
    if (after.right == client.right && after.bottom == client.bottom) break;
  }
}
