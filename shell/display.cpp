// SPDX-License-Identifier: MIT
// The display: painting the shown picture with its own palette, the palette messages, and
// fitting the window to a new picture within the screen.
#include "shell/display.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/memory.h"
#include "platform/window/paint.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "shell/view_scale.h"
#include "shell/viewer_state.h"

DisplayState display;

namespace {

std::vector<Overlay> overlays;

}  // namespace

void PaintOverThePicture(Overlay overlay) {
  for (const Overlay& known : overlays)
    if (known.paint == overlay.paint) return;
  overlays.push_back(overlay);
}

bool OverlaysShown() {
  for (const Overlay& overlay : overlays)
    if (overlay.shown != nullptr && overlay.shown()) return true;
  return false;
}

namespace {

constexpr WORD PALETTE_VERSION = 0x300;

const BITMAPINFOHEADER* LockHeader(HGLOBAL image) {
  return static_cast<const BITMAPINFOHEADER*>(GlobalLock(image));
}

// Selects and realises a screen palette made from the picture's colour table, replacing the
// one made at the previous paint, as the 1.1 display does on every paint. The window layer
// draws in true colour and only keeps the palette's entries: the pixels' colours come from the
// picture's own colour table, so the palette changes nothing on the screen.
void RealiseImagePalette(HDC dc, const BITMAPINFOHEADER* header) {
  if (display.screen_palette != nullptr) {
    SelectPalette(dc, display.previous_palette, FALSE);
    DeleteObject(display.screen_palette);
  }
  display.screen_palette = CreateImagePalette(header);
  display.previous_palette = SelectPalette(dc, display.screen_palette, FALSE);
  RealizePalette(dc);
}

}  // namespace

void InitDisplay(HWND window) {
  display.vscroll_pos = display.hscroll_pos = 0;
  display.vscroll_max = display.hscroll_max = 0;
  display.vscroll_page = display.hscroll_page = 0;
  // The screen less 48 pixels each way: the part of it that the desktop's panels leave free.
  RECT area;
  GetWorkArea(&area);
  display.max_window_height = static_cast<int16_t>(area.bottom - area.top - SCREEN_MARGIN);
  display.max_window_width = static_cast<int16_t>(area.right - area.left - SCREEN_MARGIN);
  display.shown_width = display.shown_height = 0;
  SetScrollRange(window, SB_VERT, 0, 0, FALSE);
  SetScrollRange(window, SB_HORZ, 0, 0, FALSE);
}

HPALETTE CreateImagePalette(const BITMAPINFOHEADER* header) {
  if (header->biClrUsed == 0) return static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  HLOCAL block = LocalAlloc(LMEM_FIXED, 4 * size_t{header->biClrUsed} + 8);
  if (block == nullptr) return nullptr;
  auto* palette = static_cast<LOGPALETTE*>(LocalLock(block));
  palette->palVersion = PALETTE_VERSION;
  palette->palNumEntries = static_cast<WORD>(header->biClrUsed);
  const auto* colours =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + header->biSize);
  for (WORD i = 0; i < palette->palNumEntries; ++i)
    palette->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  HPALETTE result = CreatePalette(palette);
  LocalUnlock(block);
  LocalFree(block);
  return result;
}

void ReleaseScreenPalette(HDC dc) {
  if (display.screen_palette == nullptr) return;
  SelectPalette(dc, display.previous_palette, FALSE);
  DeleteObject(display.screen_palette);
  display.screen_palette = nullptr;
}

void ReleaseShownPicture(HWND window) {
  if (display.image != nullptr) {
    GlobalFree(display.image);
    display.image = nullptr;
  }
  HDC dc = GetDC(window);
  ReleaseScreenPalette(dc);
  ReleaseDC(window, dc);
}

void PaintWindow(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (display.image != nullptr) {
    const BITMAPINFOHEADER* header = LockHeader(display.image);
    RealiseImagePalette(dc, header);
    // The whole picture at the scroll offset; the platform clips it to the update region.
    POINT origin = PictureOrigin(window);
    const void* bits = DibPixelAddress(const_cast<BITMAPINFOHEADER*>(header), 0, 0);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(header);
    if (view_scale.scale == 1.0)
      SetDIBitsToDevice(dc, origin.x, origin.y, header->biWidth, header->biHeight, 0, 0, 0,
                        header->biHeight, bits, info, DIB_RGB_COLORS);
    else
      StretchDIBits(dc, origin.x, origin.y, display.shown_width, display.shown_height, 0, 0,
                    header->biWidth, header->biHeight, bits, info, DIB_RGB_COLORS, SRCCOPY);
    GlobalUnlock(display.image);
  }
  for (const Overlay& overlay : overlays) overlay.paint(window, dc);
  EndPaint(window, &paint);
}

POINT PictureOrigin(HWND window) {
  POINT origin = {-display.hscroll_pos, -display.vscroll_pos};
  bool zoomed = view_scale.scalable && (view_scale.zoomed_to_window || view_scale.scale != 1.0);
  if (!IsFullScreen(window) && !zoomed) return origin;
  RECT client;
  GetClientRect(window, &client);
  if (display.shown_width < client.right) origin.x = (client.right - display.shown_width) / 2;
  if (display.shown_height < client.bottom) origin.y = (client.bottom - display.shown_height) / 2;
  return origin;
}

void PaletteChanged(HWND window, WPARAM changed_by) {
  if (reinterpret_cast<HWND>(changed_by) != window) InvalidateRect(window, nullptr, FALSE);
}

void FocusReceived(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
}

void TakeShownSize() {
  const BITMAPINFOHEADER* header = LockHeader(display.image);
  if (view_scale.scale == 1.0) {
    display.shown_width = static_cast<int16_t>(header->biWidth);
    display.shown_height = static_cast<int16_t>(header->biHeight);
  } else {
    auto scaled = [](int32_t side) {
      return static_cast<int16_t>(
          std::clamp<long>(std::lround(side * view_scale.scale), 1, LARGEST_SHOWN_SIDE));
    };
    display.shown_width = scaled(header->biWidth);
    display.shown_height = scaled(header->biHeight);
  }
  GlobalUnlock(display.image);
}

int FrameWidth() {
  return 2 * GetSystemMetrics(SM_CXFRAME);
}

int FrameHeight() {
  return GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION) +
         2 * GetSystemMetrics(SM_CYFRAME);
}

POINT PlaceWithinWorkArea(HWND window, int width, int height) {
  RECT rect, area;
  GetWindowRect(window, &rect);
  GetWorkArea(&area);
  // The top-left corner stays, unless the window would then pass the work area's right or
  // bottom edge: it moves back just enough, never beyond the area's left or top.
  POINT place = {rect.left, rect.top};
  if (place.x + width > area.right) place.x = std::max(area.right - width, area.left);
  if (place.y + height > area.bottom) place.y = std::max(area.bottom - height, area.top);
  return place;
}

void ResetScrollPositions(HWND window) {
  display.vscroll_pos = 0;
  display.hscroll_pos = 0;
  SetScrollPos(window, SB_VERT, 0, TRUE);
  SetScrollPos(window, SB_HORZ, 0, TRUE);
}

void FitWindowToImage(HWND window) {
  TakeShownSize();
  int width = display.shown_width + FrameWidth();
  int height = display.shown_height + FrameHeight();
  bool horizontal_bar = false, vertical_bar = false;
  if (width > display.max_window_width) {
    width = display.max_window_width;
    horizontal_bar = true;
  }
  if (height > display.max_window_height) {
    height = display.max_window_height;
    vertical_bar = true;
  }
  if (vertical_bar) width += GetSystemMetrics(SM_CXVSCROLL);
  if (horizontal_bar) height += GetSystemMetrics(SM_CYHSCROLL);
  // A minimised window keeps its size until it is restored, when WM_SIZE catches up.
  if (IsIconic(window)) return;

  ResetScrollPositions(window);
  POINT place = PlaceWithinWorkArea(window, width, height);
  MoveWindow(window, place.x, place.y, width, height, TRUE);
  if (!horizontal_bar) SetScrollRange(window, SB_HORZ, 0, 0, TRUE);
  if (!vertical_bar) SetScrollRange(window, SB_VERT, 0, 0, TRUE);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}
