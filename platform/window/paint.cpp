// SPDX-License-Identifier: MIT
// Painting: the region to be painted, device contexts on the client area, drawing 8-bit and
// 24-bit bitmaps into it, and scrolling its pixels.
#include <algorithm>
#include <cstring>

#include "platform/window/backend.h"
#include "platform/window/paint.h"
#include "platform/window/paint_records.h"
#include "platform/window/resample.h"
#include "platform/window/window_records.h"

namespace {

// Holds each context from NewDeviceContext until GiveBack or ReleaseAllDeviceContexts deletes it.
// The drawing calls look a handle up here before reading through it, so a stale pointer is
// compared but not followed.
std::vector<DeviceContext*> live_contexts;

// Right and bottom are exclusive, and an inverted rectangle counts as empty too.
bool IsEmpty(const RECT& r) {
  return r.left >= r.right || r.top >= r.bottom;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give an inverted result, which is turned into zeros: {0,0,10,10}
  // and {20,0,30,10} would give {20,0,10,10}.
  return IsEmpty(r) ? RECT{} : r;
}

RECT Union(const RECT& a, const RECT& b) {
  // An empty rectangle must not take part in the minimum: {} joined with {50,50,60,60} would
  // otherwise grow to {0,0,60,60}. The result is a bounding box and may cover pixels that are in
  // neither rectangle.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

RECT ClientBounds(const Window* record) {
  return {0, 0, record->surface.width, record->surface.height};
}

// Does no clipping: the area must be non-empty and lie inside the surface, as it does after
// Intersect with ClientBounds.
void FillSurface(Window* record, const RECT& area, uint32_t pixel) {
  Surface& surface = record->surface;
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(&surface.pixels[static_cast<size_t>(y) * surface.width + area.left],
                area.right - area.left, pixel);
}

// Whether this layer draws the bitmap: uncompressed, bottom-up, not empty, and 8 bits (colour-table
// indices) or 24 bits (blue, green and red bytes) per pixel.
bool DrawableBitmap(const BITMAPINFOHEADER& header) {
  return (header.biBitCount == 8 || header.biBitCount == 24) && header.biCompression == 0 &&
         header.biWidth > 0 && header.biHeight > 0;
}

// `count` pixels of a bitmap row from `source` on, as 0xFFRRGGBB: through `colours` for an
// 8-bit bitmap, else from blue, green and red bytes.
void RowPixels(const uint8_t* source, int count, bool indexed, const uint32_t* colours,
               uint32_t* pixels) {
  // An index byte can be anything from 0 to 255, so `colours` must hold 256 entries.
  if (indexed) {
    for (int i = 0; i < count; ++i) pixels[i] = colours[source[i]];
    return;
  }
  for (int i = 0; i < count; ++i, source += 3)
    pixels[i] = 0xFF000000u | (uint32_t{source[2]} << 16) | (uint32_t{source[1]} << 8) | source[0];
}

// `colour` (0xRRGGBB) over `pixel` by alpha/255.
uint32_t Blend(uint32_t pixel, uint32_t colour, uint32_t alpha) {
  // The result is opaque whatever the alpha. Adding 127 rounds to the nearest value: 3 over 0 at
  // alpha 128 is 384/255, about 1.5, and gives 511/255 = 2 where plain division would give 1.
  // Alpha 0 leaves the three colour bytes as they were.
  uint32_t result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t under = pixel >> shift & 0xFF, over = colour >> shift & 0xFF;
    result |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
  }
  return result;
}

// The caller owes one GiveBack, through EndPaint or ReleaseDC. Until then the drawn area only
// accumulates in the context.
HDC NewDeviceContext(HWND window, const RECT& clip) {
  auto* dc = new DeviceContext;
  dc->window = window;
  dc->clip = clip;
  dc->palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  live_contexts.push_back(dc);
  return dc;
}

// Reports what the DC drew and forgets it.
void GiveBack(HDC dc) {
  // The window may have been destroyed while the context was out; then nothing is reported, but
  // the context is still freed.
  if (!IsEmpty(dc->drawn) && FindWindowRecord(dc->window) != nullptr)
    BackendSurfaceChanged(dc->window, dc->drawn);
  // The context must be in the list, because erasing at end() is undefined; callers check
  // IsLiveDeviceContext first.
  live_contexts.erase(std::find(live_contexts.begin(), live_contexts.end(), dc));
  delete dc;
}

// The colours of a bitmap's colour table as surface pixels.
void ColourTablePixels(const BITMAPINFO* info, uint32_t pixels[256]) {
  // In a bitmap header, 0 colours used means the full table, 256 entries for 8 bits per pixel.
  uint32_t count = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : 256;
  // The table follows the header at the size the header states, so longer header versions work as
  // well.
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) +
                                                          info->bmiHeader.biSize);
  // Entries past the table's count become opaque black, so a pixel with such an index does not
  // read beyond the table.
  for (uint32_t i = 0; i < 256; ++i) {
    pixels[i] = 0xFF000000u;
    if (i < count)
      pixels[i] |=
          (uint32_t{table[i].rgbRed} << 16) | (uint32_t{table[i].rgbGreen} << 8) | table[i].rgbBlue;
  }
}

// Moves the surface's pixels by (dx, dy): every pixel whose new place is on the surface goes
// there; the pixels that nothing moves onto keep what they held, for the caller to repaint.
void MoveRows(Surface& surface, int dx, int dy) {
  int width = surface.width, height = surface.height;
  // Rows are visited so that each is read before it is overwritten. With height 4 and dy 1, row 3
  // takes row 2, row 2 takes row 1, row 1 takes row 0, and row 0 has no source and is skipped.
  int first = dy > 0 ? height - 1 : 0, step = dy > 0 ? -1 : 1;
  int copy_width = width - std::abs(dx);
  for (int y = first; y >= 0 && y < height; y += step) {
    int source_y = y - dy;
    if (source_y < 0 || source_y >= height || copy_width <= 0) continue;
    uint32_t* row = &surface.pixels[static_cast<size_t>(y) * width];
    const uint32_t* source = &surface.pixels[static_cast<size_t>(source_y) * width];
    // When dy is 0 the source and target are the same row and overlap, hence memmove. For dx = -3
    // the source starts at column 3 and lands at column 0.
    if (dx >= 0)
      std::memmove(row + dx, source, sizeof(uint32_t) * copy_width);
    else
      std::memmove(row, source - dx, sizeof(uint32_t) * copy_width);
  }
}

}  // namespace

bool IsLiveDeviceContext(HDC dc) {
  return dc != nullptr &&
         std::find(live_contexts.begin(), live_contexts.end(), dc) != live_contexts.end();
}

bool IsSelectedIntoDeviceContext(HGDIOBJ object) {
  return std::any_of(live_contexts.begin(), live_contexts.end(),
                     [object](const DeviceContext* dc) { return dc->palette == object; });
}

void ReleaseAllDeviceContexts() {
  // Nothing is reported to the backend here, and handles still held by callers become invalid.
  for (DeviceContext* dc : live_contexts) delete dc;
  live_contexts.clear();
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  RECT area = rect ? Intersect(*rect, ClientBounds(record)) : ClientBounds(record);
  if (IsEmpty(area)) return TRUE;
  // One rectangle is kept per window: {0,0,10,10} and then {90,90,100,100} make {0,0,100,100} due
  // for painting.
  record->update = Union(record->update, area);
  // An erase once asked for stays until BeginPaint; a later call with FALSE does not cancel it.
  record->update_erase = record->update_erase || erase;
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  // The message is sent straight to the procedure, ahead of everything in the queue. A hidden or
  // minimised window keeps its update for later.
  if (record->visible && !record->iconic && !IsEmpty(record->update))
    SendMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr || paint == nullptr) return nullptr;
  // Clipped again, as the surface may be smaller now than when the area was recorded.
  paint->rcPaint = Intersect(record->update, ClientBounds(record));
  paint->fErase = record->update_erase;
  // Cleared before the procedure draws, so an InvalidateRect made during painting is kept and
  // leads to another WM_PAINT.
  record->update = {};
  record->update_erase = false;
  // Drawing through this context is limited to the area that was due.
  HDC dc = NewDeviceContext(window, paint->rcPaint);
  if (paint->fErase && (record->background != 0 || record->full_screen) &&
      !IsEmpty(paint->rcPaint)) {
    FillSurface(record, paint->rcPaint, BackgroundPixel(record));
    // The erased area counts as drawn, so it reaches the screen even if the procedure draws
    // nothing.
    dc->drawn = paint->rcPaint;
  }
  paint->hdc = dc;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint == nullptr || !IsLiveDeviceContext(paint->hdc)) return FALSE;
  GiveBack(paint->hdc);
  return TRUE;
}

HDC GetDC(HWND window) {
  Window* record = FindWindowRecord(window);
  // Covers the whole client area and leaves the update rectangle alone, so drawing this way does
  // not cancel a pending WM_PAINT.
  return record ? NewDeviceContext(window, ClientBounds(record)) : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
  if (!IsLiveDeviceContext(dc)) return 0;
  GiveBack(dc);
  return 1;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int x_source, int y_source,
                      UINT start_scan, UINT scan_lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  if (!IsLiveDeviceContext(dc) || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS)
    return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (!DrawableBitmap(header)) return 0;
  bool indexed = header.biBitCount == 8;
  Window* record = FindWindowRecord(dc->window);
  if (record == nullptr) return 0;
  uint32_t colours[256];
  if (indexed) ColourTablePixels(info, colours);
  // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are
  // stored in 16.
  int64_t stride = DibRowBytes(header.biWidth, header.biBitCount);
  int pixel_bytes = header.biBitCount / 8;

  // Destination columns whose source column lies inside the bitmap, and rows likewise.
  RECT target = {x, y, static_cast<int32_t>(x + std::min<DWORD>(width, 1u << 30)),
                 static_cast<int32_t>(y + std::min<DWORD>(height, 1u << 30))};
  // With x 10, x_source 4 and a bitmap 20 wide this spans columns 6 to 25. Column 10 reads source
  // column 4 and column 25 reads the last one, 19.
  RECT inside_source = {x - x_source, target.top, x - x_source + header.biWidth, target.bottom};
  RECT area =
      Intersect(Intersect(target, inside_source), Intersect(dc->clip, ClientBounds(record)));
  // Being clipped away entirely is a success; 0 is kept for calls that are refused.
  if (IsEmpty(area)) return static_cast<int>(scan_lines);

  const auto* rows = static_cast<const uint8_t*>(bits);
  Surface& surface = record->surface;
  for (int dest_y = area.top; dest_y < area.bottom; ++dest_y) {
    // Rows count from the bottom of the bitmap; the top of the target takes the highest row.
    int64_t row = int64_t{y_source} + int64_t{height} - 1 - (dest_y - y);
    // `bits` may hold only a band of the bitmap. With y and y_source 0, height 100, start_scan 20
    // and scan_lines 10, target rows 70 to 79 take bitmap rows 29 down to 20, and the other rows
    // keep their pixels.
    if (row < start_scan || row >= int64_t{start_scan} + scan_lines || row >= header.biHeight)
      continue;
    // The band's first row is start_scan, so rows are counted from there; the second term skips
    // the columns clipped off on the left.
    const uint8_t* source =
        rows + (row - start_scan) * stride + int64_t{area.left - x + x_source} * pixel_bytes;
    RowPixels(source, area.right - area.left, indexed, colours,
              &surface.pixels[static_cast<size_t>(dest_y) * surface.width + area.left]);
  }
  dc->drawn = Union(dc->drawn, area);
  return static_cast<int>(scan_lines);
}

BOOL FillRect(HDC dc, const RECT* rect, DWORD colour) {
  if (!IsLiveDeviceContext(dc) || rect == nullptr) return FALSE;
  Window* record = FindWindowRecord(dc->window);
  if (record == nullptr) return FALSE;
  RECT area = Intersect(*rect, Intersect(dc->clip, ClientBounds(record)));
  if (IsEmpty(area)) return TRUE;
  uint32_t alpha = colour >> 24;
  // An opaque colour already has 0xFF in its top byte and is thus a finished surface pixel, so no
  // blending is needed.
  if (alpha == 255) {
    FillSurface(record, area, colour);
  } else {
    Surface& surface = record->surface;
    for (int y = area.top; y < area.bottom; ++y) {
      uint32_t* row = &surface.pixels[static_cast<size_t>(y) * surface.width];
      for (int x = area.left; x < area.right; ++x) row[x] = Blend(row[x], colour, alpha);
    }
  }
  dc->drawn = Union(dc->drawn, area);
  return TRUE;
}

DWORD SetTextColor(HDC dc, DWORD colour) {
  if (!IsLiveDeviceContext(dc)) return 0;
  DWORD previous = dc->text_colour;
  // The top byte is dropped, so text colours carry no alpha.
  dc->text_colour = colour & 0xFFFFFF;
  return previous;
}

int DrawText(HDC dc, const char* text, RECT* rect, UINT format) {
  if (!IsLiveDeviceContext(dc) || text == nullptr || rect == nullptr) return 0;
  Window* record = FindWindowRecord(dc->window);
  if (record == nullptr) return 0;
  // Taken before the call, since DT_CALCRECT changes `rect`. The backend gets both: the full
  // rectangle to lay the text out and the clip to limit the pixels.
  RECT clip = Intersect(*rect, Intersect(dc->clip, ClientBounds(record)));
  int height = BackendDrawText(dc->window, text, rect, clip, dc->text_colour, format);
  if (!(format & DT_CALCRECT)) dc->drawn = Union(dc->drawn, clip);
  return height;
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr || rect != nullptr || clip != nullptr) return FALSE;
  Surface& surface = record->surface;
  int width = surface.width, height = surface.height;
  if (width == 0 || height == 0 || (dx == 0 && dy == 0)) return TRUE;
  // The pixels and the pending update move first and the uncovered strips are added afterwards;
  // added earlier, the strips would be shifted along with the update.
  MoveRows(surface, dx, dy);
  // What was waiting to be painted moves with the pixels.
  if (!IsEmpty(record->update)) {
    RECT moved = {record->update.left + dx, record->update.top + dy, record->update.right + dx,
                  record->update.bottom + dy};
    // Parts moved off the surface are dropped: {0,0,50,50} moved by dy = -20 becomes {0,-20,50,30}
    // and then {0,0,50,30}.
    record->update = Intersect(moved, ClientBounds(record));
  }
  // The strip lies on the side the pixels came from: with width 100, dx = 10 uncovers columns 0 to
  // 9 and dx = -10 columns 90 to 99. A shift wider than the window gives a larger strip, which
  // InvalidateRect clips.
  RECT columns = dx > 0 ? RECT{0, 0, dx, height} : RECT{width + dx, 0, width, height};
  RECT rows = dy > 0 ? RECT{0, 0, width, dy} : RECT{0, height + dy, width, height};
  if (dx != 0) InvalidateRect(window, &columns, TRUE);
  if (dy != 0) InvalidateRect(window, &rows, TRUE);
  // No device context took part, so the change is reported directly, for the whole client area.
  BackendSurfaceChanged(window, ClientBounds(record));
  return TRUE;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int x_source, int y_source,
                  int source_width, int source_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  if (!IsLiveDeviceContext(dc) || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS ||
      rop != SRCCOPY || width <= 0 || height <= 0)
    return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // Unlike SetDIBitsToDevice, which clips, this refuses a source rectangle that reaches outside
  // the bitmap. The sums are made in 64 bits so that large arguments cannot overflow past the
  // test.
  if (!DrawableBitmap(header) || x_source < 0 || y_source < 0 || source_width <= 0 ||
      source_height <= 0 || int64_t{x_source} + source_width > header.biWidth ||
      int64_t{y_source} + source_height > header.biHeight)
    return 0;
  bool indexed = header.biBitCount == 8;
  Window* record = FindWindowRecord(dc->window);
  if (record == nullptr) return 0;
  RECT target = {x, y, static_cast<int32_t>(int64_t{x} + width),
                 static_cast<int32_t>(int64_t{y} + height)};
  RECT area = Intersect(target, Intersect(dc->clip, ClientBounds(record)));
  if (IsEmpty(area)) return source_height;

  uint32_t colours[256];
  if (indexed) ColourTablePixels(info, colours);
  int64_t stride = DibRowBytes(header.biWidth, header.biBitCount);
  int pixel_bytes = header.biBitCount / 8;
  const auto* rows = static_cast<const uint8_t*>(bits);
  // Source rows count from the top of the source rectangle here, bitmap rows from the bottom.
  auto read = [&](int row, int first, int count, uint32_t* pixels) {
    // With y_source 10 and source_height 50, row 0 reads bitmap row 59 and row 49 reads bitmap row
    // 10.
    const uint8_t* source = rows + (int64_t{y_source} + source_height - 1 - row) * stride +
                            int64_t{x_source + first} * pixel_bytes;
    RowPixels(source, count, indexed, colours, pixels);
  };
  // The scale comes from the full source and target sizes, while the offset and count pick out the
  // visible part, so a clipped repaint lines up with what is already on the surface.
  AxisWeights columns = SmoothAxis(source_width, width, area.left - x, area.right - area.left);
  AxisWeights lines = SmoothAxis(source_height, height, area.top - y, area.bottom - area.top);
  Surface& surface = record->surface;
  ResampleSmoothly(columns, lines, read,
                   &surface.pixels[static_cast<size_t>(area.top) * surface.width + area.left],
                   static_cast<size_t>(surface.width));
  dc->drawn = Union(dc->drawn, area);
  return source_height;
}
