// SPDX-License-Identifier: MIT
// The client area: its size from the window rectangle, the frame metrics, the menu bar and the
// visible scroll bars; its pixels; and the WM_SIZE messages that report it.
#include <algorithm>

#include "platform/window/backend.h"
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window_records.h"

namespace {

constexpr int MAX_SIZE_ROUNDS = 8;

// Resizes the surface, keeping the pixels that stay inside, and marks what must be painted.
void ResizeSurface(Window* record, int width, int height) {
  Surface resized;
  resized.width = width;
  resized.height = height;
  resized.pixels.assign(static_cast<size_t>(width) * height, BackgroundPixel(record));
  const Surface& old = record->surface;
  int keep_width = std::min(width, old.width), keep_height = std::min(height, old.height);
  for (int y = 0; y < keep_height; ++y)
    std::copy_n(&old.pixels[static_cast<size_t>(y) * old.width], keep_width,
                &resized.pixels[static_cast<size_t>(y) * width]);
  bool redraw_all = (width != old.width && (record->class_style & CS_HREDRAW)) ||
                    (height != old.height && (record->class_style & CS_VREDRAW));
  int old_width = old.width, old_height = old.height;
  record->surface = std::move(resized);
  record->client_width = width;
  record->client_height = height;
  if (redraw_all) {
    InvalidateRect(record, nullptr, TRUE);
    return;
  }
  RECT right = {old_width, 0, width, height}, bottom = {0, old_height, width, height};
  if (width > old_width) InvalidateRect(record, &right, TRUE);
  if (height > old_height) InvalidateRect(record, &bottom, TRUE);
}

// A dialog and a full-screen window have no frame: their rectangle is all of them.
bool Frameless(const Window* record) {
  return record->dialog != nullptr || record->full_screen;
}

// What the frame and the caption add to the inner size, by the frame metrics of now.
int FrameWidth() {
  return 2 * GetSystemMetrics(SM_CXFRAME);
}
int FrameHeight() {
  return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
}

}  // namespace

uint32_t BackgroundPixel(const Window* record) {
  if (record->background == 0 || record->full_screen) return 0xFF000000u;
  return 0xFF000000u | GetSysColor(static_cast<int>(record->background - 1));
}

void InnerSizeOf(const Window* record, int frame_width, int frame_height, int* width, int* height) {
  bool framed = !Frameless(record);
  *width = frame_width - (framed ? FrameWidth() : 0);
  *height = frame_height - (framed ? FrameHeight() : 0);
}

RECT WindowRectOf(const Window* record) {
  // A dialog's rectangle, or the screen that a full-screen window covers without a frame.
  if (Frameless(record)) return record->rect;
  return {record->rect.left, record->rect.top,
          record->rect.left + record->inner_width + FrameWidth(),
          record->rect.top + record->inner_height + FrameHeight()};
}

void ComputeClientSize(const Window* record, int* width, int* height) {
  if (record->iconic) {
    *width = *height = 0;
    return;
  }
  int w = record->inner_width, h = record->inner_height;
  if (record->dialog != nullptr) {
    w = record->rect.right - record->rect.left;
    h = record->rect.bottom - record->rect.top;
  }
  if (record->full_screen) {
    *width = std::max(w, 0);
    *height = std::max(h, 0);
    return;
  }
  if (record->menu != nullptr) h -= GetSystemMetrics(SM_CYMENU);
  if (record->bars[SB_VERT].visible) w -= GetSystemMetrics(SM_CXVSCROLL);
  if (record->bars[SB_HORZ].visible) h -= GetSystemMetrics(SM_CYHSCROLL);
  *width = std::max(w, 0);
  *height = std::max(h, 0);
}

void RefreshClientSize(HWND window, bool always_report) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return;
  int width, height;
  ComputeClientSize(record, &width, &height);
  if (width != record->surface.width || height != record->surface.height) {
    ResizeSurface(record, width, height);
    BackendGeometryChanged(window);
  }
  if (record->in_size_message) return;
  bool unreported = record->reported_width != width || record->reported_height != height;
  if (!unreported && !always_report) return;
  for (int round = 0; round < MAX_SIZE_ROUNDS; ++round) {
    record->reported_width = record->client_width;
    record->reported_height = record->client_height;
    record->in_size_message = true;
    SendMessage(window, WM_SIZE, record->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(record->reported_width),
                           static_cast<WORD>(record->reported_height)));
    record = FindWindowRecord(window);
    if (record == nullptr) return;
    record->in_size_message = false;
    if (record->reported_width == record->client_width &&
        record->reported_height == record->client_height)
      break;
  }
}

void AskedWindowManager(Window* record) {
  record->asked_sizes.emplace_back(record->inner_width, record->inner_height);
}

uint32_t ClientPixel(HWND window, int x, int y) {
  const Window* record = FindWindowRecord(window);
  if (record == nullptr || x < 0 || y < 0 || x >= record->surface.width ||
      y >= record->surface.height)
    return 0;
  return record->surface.pixels[static_cast<size_t>(y) * record->surface.width + x];
}
