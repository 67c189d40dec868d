// SPDX-License-Identifier: MIT
// GDI objects: logical palettes, the stock default palette, and their selection into device
// contexts. The screen is true colour, so a palette is bookkeeping only.
#include <algorithm>
#include <vector>

#include "platform/window/paint.h"
#include "platform/window/paint_records.h"

namespace {

// Owns the palettes a program creates and tracks which of them still exist. CreatePalette adds to
// live_objects, SelectPalette stores a plain pointer in a device context, and DeleteObject frees a
// palette only when no context holds it. The stock palette is a static object outside the list, so
// it is neither counted nor freed.
std::vector<GdiObject*> live_objects;

GdiObject& StockDefaultPalette() {
  // The sixteen colours of a plain VGA screen.
  static GdiObject stock = [] {
    GdiObject object;
    object.stock = true;
    const DWORD colours[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Each colour is written as 0xRRGGBB and split by shifts: 0x800000 becomes red 0x80, green 0,
    // blue 0.
    for (DWORD colour : colours)
      object.entries.push_back({static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8),
                                static_cast<BYTE>(colour), 0});
    return object;
  }();
  return stock;
}

bool IsLiveObject(HGDIOBJ object) {
  return object != nullptr &&
         (object == &StockDefaultPalette() ||
          std::find(live_objects.begin(), live_objects.end(), object) != live_objects.end());
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palNumEntries == 0) return nullptr;
  auto* object = new GdiObject;
  // The entries are copied, so the caller may free its LOGPALETTE straight after the call.
  object->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  live_objects.push_back(object);
  return object;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  if (!IsLiveDeviceContext(dc) || !IsLiveObject(palette)) return nullptr;
  // The caller gets the old palette back so that it can select it again, which is needed before
  // its own can be deleted.
  HPALETTE previous = dc->palette;
  dc->palette = palette;
  return previous;
}

UINT RealizePalette(HDC dc) {
  if (!IsLiveDeviceContext(dc) || dc->palette == nullptr) return 0;
  return static_cast<UINT>(dc->palette->entries.size());
}

BOOL DeleteObject(HGDIOBJ object) {
  // Deleting the stock palette succeeds without doing anything, so callers need not tell it from
  // their own.
  if (object == &StockDefaultPalette()) return TRUE;
  if (!IsLiveObject(object) || IsSelectedIntoDeviceContext(object)) return FALSE;
  live_objects.erase(std::find(live_objects.begin(), live_objects.end(), object));
  delete object;
  return TRUE;
}

HGDIOBJ GetStockObject(int object) {
  return object == DEFAULT_PALETTE ? &StockDefaultPalette() : nullptr;
}

long GdiObjectsInUse() {
  return static_cast<long>(live_objects.size());
}

void ReleaseAllGdiObjects() {
  // The device contexts go first, since they may still point to the palettes freed below.
  ReleaseAllDeviceContexts();
  for (GdiObject* object : live_objects) delete object;
  live_objects.clear();
}
