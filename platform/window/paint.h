// SPDX-License-Identifier: MIT
// Painting: device contexts on a window's client area, logical palettes, and drawing a packed
// device-independent bitmap. The screen is true colour: a bitmap is drawn with the colours of
// its own colour table, and realising a palette keeps its bookkeeping but changes no pixel.
#pragma once

#include "platform/core/bitmap.h"
#include "platform/window/win_types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[];
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[];
};

enum : int { DEFAULT_PALETTE = 0 };
enum : UINT { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
// The raster operation of StretchDIBits: the source replaces what was there.
enum : DWORD { SRCCOPY = 0x00CC0020 };

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

HPALETTE CreatePalette(const LOGPALETTE* palette);
// Returns the palette that was selected before, or null if the DC or palette is not valid.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
// Returns the number of palette entries realised.
UINT RealizePalette(HDC dc);
// Fails (FALSE) for an object still selected into a device context; stock objects are kept.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int object);

// Draws rows `start_scan` to `start_scan + scan_lines - 1` of a bottom-up bitmap of 8 bits
// (colour-table indices) or 24 bits (blue, green, red) per pixel (`bits` holds only those rows),
// so that the source rectangle whose lower-left corner is
// (x_source, y_source) lands at (x, y), clipped to the DC. Returns the number of scan lines,
// or 0 for a bitmap this layer does not draw.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int x_source, int y_source,
                      UINT start_scan, UINT scan_lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);

// Draws the source rectangle of a bitmap as SetDIBitsToDevice takes it (8 or 24 bits per pixel,
// lower-left corner (x_source, y_source)) scaled to fill width x height pixels at (x, y),
// clipped to the DC, smoothly: bilinear where it is enlarged, averaging the pixels covered where
// it is shrunk (platform/window/resample.h). Only SRCCOPY. Returns the number of source lines,
// or 0 for a bitmap or rectangle this layer does not draw.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int x_source, int y_source,
                  int source_width, int source_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop);

// Fills the rectangle (clipped to the DC) with a colour 0xAARRGGBB: alpha 255 replaces what was
// there, a smaller one blends the colour over it by that share.
BOOL FillRect(HDC dc, const RECT* rect, DWORD colour);

// Text in the window system's font. DrawText writes `text` (UTF-8; a line break at each '\n')
// into `rect` in the DC's text colour, over what is there, clipped to the DC and the rectangle;
// DT_CALCRECT draws nothing and widens or narrows `rect` to the size the text takes (its top
// left kept). Returns the height of the text.
enum : UINT {
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_VCENTER = 0x4,
  DT_WORDBREAK = 0x10,
  DT_CALCRECT = 0x400,
};
// The text colour as 0xRRGGBB; returns the previous one. A new DC writes black.
DWORD SetTextColor(HDC dc, DWORD colour);
int DrawText(HDC dc, const char* text, RECT* rect, UINT format);

// Adds a rectangle (null: the whole client area) to the region to be painted.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Paints at once (WM_PAINT sent) if anything is to be painted.
BOOL UpdateWindow(HWND window);
// Moves the client area's pixels by (dx, dy) and leaves the uncovered strips to be painted.
// Only the whole client area is supported (null rectangles).
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip);

// Test and leak hooks: palettes and other GDI objects that exist now (stock objects excepted).
long GdiObjectsInUse();
