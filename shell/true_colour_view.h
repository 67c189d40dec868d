// The true-colour view: the file through libjpeg-turbo, shown in 24 bits (or 8-bit grey) without
// a palette, turned as its EXIF orientation says.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/win_types.h"

// The display's scroll positions and sizes are 16-bit: a larger picture cannot be shown.
inline constexpr uint32_t LARGEST_SHOWN_SIDE = 32767;

// Decodes `path` in true colour with the grey option and `size_mode`, and formats the caption
// into shell.caption; a damaged file that still gives a picture has " damaged: " and the
// library's first warning after it. Returns the picture to show, or null with the message,
// which also goes to standard error.
HGLOBAL DecodeInTrueColourView(HWND window, uint8_t size_mode, std::string* message);
