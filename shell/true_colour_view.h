// The true-colour view: the file through libjpeg-turbo, shown in 24 bits (or 8-bit grey) without
// a palette, turned as its EXIF orientation says.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/win_types.h"

// Decodes `path` in true colour with the grey option and `size_mode`, and formats the caption
// into shell.caption; a damaged file that still gives a picture has " damaged: " and the
// library's first warning after it. Returns the picture to show, or null with the message,
// which also goes to standard error.
HGLOBAL DecodeInTrueColourView(HWND window, uint8_t size_mode, std::string* message);
