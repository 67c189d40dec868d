// SPDX-License-Identifier: MIT
#include "shell/scale.h"

#include <algorithm>
#include <cmath>

#include "platform/core/memory.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/shown_picture.h"
#include "shell/true_colour_view.h"

ViewScale view_scale;

namespace {

struct PictureSize {
  int width, height;
};

// Needs a picture: the header is read through display.image with no check for null. The size is
// that of the bitmap held, before any scale.
PictureSize BitmapSize() {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(display.image));
  PictureSize size = {header->biWidth, header->biHeight};
  GlobalUnlock(display.image);
  return size;
}

}  // namespace

bool CanZoom() {
  return view_scale.scalable && display.image != nullptr;
}

// Callers make sure of a picture first. The cap holds the longer side, once scaled, to
// LARGEST_SHOWN_SIDE, and the scale is stored before the shown size and the caption are brought up
// to date.
void SetScale(HWND window, double scale) {
  PictureSize size = BitmapSize();
  scale = std::min(scale, double(LARGEST_SHOWN_SIDE) / std::max(size.width, size.height));
  view_scale.scale = std::abs(scale - 1.0) < SAME_SCALE ? 1.0 : scale;
  TakeShownSize();
  RefreshTrueColourCaption(window);
}

// The tighter side decides: 4000 x 3000 into 1000 x 600 gives the smaller of 0.25 and 0.2, so it
// is shown as 800 x 600. A box with a negative side gives 0.
double ScaleIntoBox(int width, int height, int box_width, int box_height) {
  if (width <= 0 || height <= 0) return 1.0;
  return std::max(std::min(double(box_width) / width, double(box_height) / height), 0.0);
}

RECT FirstScaleBox(HWND window) {
  if (IsFullScreen(window)) {
    RECT client;
    GetClientRect(window, &client);
    return {0, 0, client.right, client.bottom};
  }
  return {0, 0, display.max_window_width - FrameWidth(), display.max_window_height - FrameHeight()};
}

void ChooseFirstScale(HWND window) {
  // Set before the checks, so that the last picture's scale never carries over to one that is not
  // zoomed.
  view_scale.scale = 1.0;
  if (!CanZoom() || !view_scale.zoomed_to_window) return;
  RECT box = FirstScaleBox(window);
  PictureSize size = BitmapSize();
  SetScale(window, std::min(1.0, ScaleIntoBox(size.width, size.height, box.right, box.bottom)));
}

void ZoomToClient(HWND window, int client_width, int client_height) {
  if (!CanZoom() || !view_scale.zoomed_to_window || client_width <= 0 || client_height <= 0) return;
  PictureSize size = BitmapSize();
  // In a window this may enlarge the picture. In full screen a bitmap that Auto halved may grow to
  // 2.0, which is the file's own size again.
  double scale = ScaleIntoBox(size.width, size.height, client_width, client_height);
  // Full screen never enlarges a picture beyond the file's own pixels: a smaller one is centred
  // on black, as in other viewers.
  if (IsFullScreen(window)) scale = std::min(scale, shown_picture.half_by_auto ? 2.0 : 1.0);
  SetScale(window, scale);
}
