// SPDX-License-Identifier: MIT
// The display: the shown picture in the client area at the scroll offsets, with its palette,
// the scroll bars, and the window sized to the picture within the screen.
#pragma once

#include <cstdint>

#include "output/output_image.h"
#include "platform/window/win_types.h"

inline constexpr int LINE_STEP = 8;
inline constexpr int SCREEN_MARGIN = 48;
// The display's scroll positions and sizes are 16-bit: no side of a picture shown, as decoded or
// at its scale, may exceed this many pixels.
inline constexpr int LARGEST_SHOWN_SIDE = 32767;

struct DisplayState {
  HGLOBAL image = nullptr;                     // the OutputImage or true-colour block shown
  int16_t vscroll_pos = 0, hscroll_pos = 0;    // picture row and column at the top left
  int16_t vscroll_max = 0, hscroll_max = 0;    // picture size minus client size, at least 0
  int16_t vscroll_page = 0, hscroll_page = 0;  // a quarter of the client size
  int16_t max_window_height = 0, max_window_width = 0;
  int16_t shown_width = 0, shown_height = 0;  // the picture's size as shown, at view_scale.scale
  HPALETTE screen_palette = nullptr;
  HPALETTE previous_palette = nullptr;
};

extern DisplayState display;

void InitDisplay(HWND window);
void FitWindowToImage(HWND window);
// What the window adds to its client area, scroll bars aside: the frame each way, and the
// caption and menu bar above.
int FrameWidth();
int FrameHeight();
// The shown picture's size at view_scale.scale into shown_width and shown_height.
void TakeShownSize();
// Where a window of this size stands: where it is, moved back onto the work area where it would
// pass its right or bottom edge.
POINT PlaceWithinWorkArea(HWND window, int width, int height);
// The scroll positions, and the bars' thumbs with them, to 0.
void ResetScrollPositions(HWND window);
void ReleaseScreenPalette(HDC dc);
HPALETTE CreateImagePalette(const BITMAPINFOHEADER* header);
// Frees the shown picture and releases the screen palette, as the window ends.
void ReleaseShownPicture(HWND window);
// Where the picture's top-left corner lies in the client area: at minus the scroll positions,
// or, in full screen and when fitted or zoomed, centred along a side where the picture is
// smaller than the client area.
POINT PictureOrigin(HWND window);

// What the additions paint over the picture (the information panel, a failure's message), in
// the order given; `shown` (or null) says whether it stands there now, so that a scroll that
// moves the picture repaints it.
struct Overlay {
  void (*paint)(HWND window, HDC dc);
  bool (*shown)();
};
void PaintOverThePicture(Overlay overlay);
bool OverlaysShown();

// The message branches of the display; WM_SIZE and the scroll messages in shell/scrolling.h.
void PaintWindow(HWND window);
void PaletteChanged(HWND window, WPARAM changed_by);
void FocusReceived(HWND window);
