// SPDX-License-Identifier: MIT
// The painting part's own records: GDI objects and device contexts.
#pragma once

#include <vector>

#include "platform/window/paint.h"

struct GdiObject {
  bool stock = false;
  std::vector<PALETTEENTRY> entries;  // a palette's colours
};

struct DeviceContext {
  HWND window = nullptr;
  RECT clip{};   // client coordinates
  RECT drawn{};  // what drawing calls have touched, reported when the DC is given back
  HPALETTE palette = nullptr;
  DWORD text_colour = 0;  // 0xRRGGBB
};

bool IsLiveDeviceContext(HDC dc);
bool IsSelectedIntoDeviceContext(HGDIOBJ object);
void ReleaseAllDeviceContexts();
