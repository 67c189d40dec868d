// SPDX-License-Identifier: MIT
// The shown picture follows the window while it is zoomed to it (view_scale.zoomed_to_window),
// which a new picture is when Fit to window is checked; the keys, the wheel and the menu change
// that for the picture shown, and only the menu for the pictures to come. A picture that Auto
// decoded at half size for its fit has its file's pixels decoded when it is shown at its actual
// size or zoomed beyond its half-size pixels.
#include "shell/zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/core/memory.h"
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/command_ids.h"
#include "shell/display.h"
#include "shell/full_screen.h"
#include "shell/menu_state.h"
#include "shell/remembered_choices.h"
#include "shell/scale.h"
#include "shell/scrolling.h"
#include "shell/shown_picture.h"
#include "shell/true_colour_view.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"

namespace {

constexpr double ZOOM_STEP = 1.4142135623730951;  // the square root of 2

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

// Shows the picture at `scale` with the picture's point (x, y) under `anchor`, wherever the
// picture is larger than the client area.
void ShowAt(HWND window, double scale, double x, double y, POINT anchor) {
  SetScale(window, scale);
  UpdateScrollRanges(window);
  ScrollPositionsTo(window, std::lround(x * view_scale.scale - anchor.x),
                    std::lround(y * view_scale.scale - anchor.y));
  Repaint(window);
}

// Shows the picture at `scale` with its point under `anchor` (client coordinates) staying there.
// Beyond the half-size pixels of a picture that Auto halved, the file's pixels are decoded for
// it, and shown so when the decode is done.
void ZoomAround(HWND window, double scale, POINT anchor) {
  RECT client = ClientArea(window);
  anchor.x = std::clamp<int32_t>(anchor.x, 0, client.right);
  anchor.y = std::clamp<int32_t>(anchor.y, 0, client.bottom);
  POINT origin = PictureOrigin(window);
  double x = (anchor.x - origin.x) / view_scale.scale, y = (anchor.y - origin.y) / view_scale.scale;
  if (shown_picture.half_by_auto && scale > 1.0 + SAME_SCALE) {
    view_scale.full_size_next = true;
    view_scale.zoom_after_decode = {true, scale / 2, 2 * x, 2 * y, anchor.x, anchor.y};
    SendMessage(window, WM_COMMAND, CMD_REDRAW, 0);
    return;
  }
  ShowAt(window, scale, x, y, anchor);
}

// The target from `scale`, within the range of the zoom steps but never against its way.
double Bounded(double scale, double target) {
  if (target > scale) return std::max(scale, std::min(target, LARGEST_SCALE));
  return std::min(scale, std::max(target, SMALLEST_SCALE));
}

// The scale `steps` whole zoom steps away (a scale zoomed to the window goes to the next step).
double SteppedScale(double scale, int steps) {
  double level = std::log(scale) / std::log(ZOOM_STEP);
  double step = steps > 0 ? std::floor(level + 1e-6) + steps : std::ceil(level - 1e-6) + steps;
  return Bounded(scale, std::pow(ZOOM_STEP, step));
}

// Zooms the picture to the client area as it is, from its top left.
void ZoomToWindowNow(HWND window) {
  view_scale.zoomed_to_window = true;
  RECT client = ClientArea(window);
  ZoomToClient(window, client.right, client.bottom);
  ResetScrollPositions(window);
  UpdateScrollRanges(window);
  Repaint(window);
}

// The file's pixels one to one: the picture's own, or twice those of a picture Auto halved.
void ActualSize(HWND window) {
  view_scale.zoomed_to_window = false;
  ZoomAround(window, shown_picture.half_by_auto ? 2.0 : 1.0, Centre(window));
}

}  // namespace

bool ShowZoomedAfterDecode(HWND window) {
  ZoomWanted zoom = view_scale.zoom_after_decode;
  view_scale.zoom_after_decode = {};
  if (!zoom.wanted) return false;
  view_scale.zoomed_to_window = false;
  if (!CanZoom()) return true;
  if (IsFullScreen(window)) PictureChangedInFullScreen();
  ShowAt(window, zoom.scale, zoom.picture_x, zoom.picture_y, {zoom.client_x, zoom.client_y});
  return true;
}

void FitToWindowCommand(HWND window) {
  // The menu's choice is remembered, and holds for the pictures to come.
  viewer.zoom_to_window_option = viewer.zoom_to_window_option ? 0 : 1;
  RememberChoice(FIT_TO_WINDOW_KEY, viewer.zoom_to_window_option != 0);
  UpdateMenus();
  if (!CanZoom()) return;
  if (viewer.zoom_to_window_option)
    ZoomToWindowNow(window);
  else
    ActualSize(window);
}

void ZoomToWindowCommand(HWND window) {
  if (CanZoom()) ZoomToWindowNow(window);
}

void ActualSizeCommand(HWND window) {
  if (CanZoom()) ActualSize(window);
}

void ZoomStepsCommand(HWND window, int steps) {
  if (!CanZoom()) return;
  view_scale.zoomed_to_window = false;
  ZoomAround(window, SteppedScale(view_scale.scale, steps), Centre(window));
}

void ZoomWheelTurned(HWND window, int delta, POINT point) {
  if (!CanZoom() || delta == 0) return;
  view_scale.zoomed_to_window = false;
  double target = view_scale.scale * std::pow(ZOOM_STEP, double(delta) / WHEEL_DELTA);
  ZoomAround(window, Bounded(view_scale.scale, target), point);
}
