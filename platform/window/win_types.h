// SPDX-License-Identifier: MIT
// The handle and record types of the window layer: the shell's view of windows, menus, device
// contexts, palettes, dropped files and resources.
#pragma once

#include <cstdint>

#include "platform/core/types.h"

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

struct Menu;
using HMENU = Menu*;
struct DeviceContext;
using HDC = DeviceContext*;
struct GdiObject;
using HGDIOBJ = GdiObject*;
using HPALETTE = GdiObject*;
struct Icon;
using HICON = Icon*;
struct Cursor;
using HCURSOR = Cursor*;
// A class background: a system colour index plus one, the only kind of brush used here.
using HBRUSH = uintptr_t;
struct DropRecord;
using HDROP = DropRecord*;
struct Instance;
using HINSTANCE = const Instance*;

struct RECT {
  int32_t left, top, right, bottom;
};

struct POINT {
  int32_t x, y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using WindowProcedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DialogProcedure = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr WORD LOWORD(uintptr_t value) {
  return static_cast<WORD>(value & 0xFFFF);
}
inline constexpr WORD HIWORD(uintptr_t value) {
  return static_cast<WORD>((value >> 16) & 0xFFFF);
}
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
