// SPDX-License-Identifier: MIT
// The true-colour view: the file through libjpeg-turbo, shown in 24 bits (or 8-bit grey) without
// a palette, turned as its EXIF orientation says, with a caption in the form of today's photo
// viewers and a failure told in the window itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/win_types.h"
#include "truecolour/true_colour.h"

// The caption for the shown picture, or for the failure: into shell.caption.
//   IMG_1234.jpg (5/20) 4000x3000 4:2:0 33% - Kestrix
// with the picture's place in its folder, its size as it stands (the file's pixels), its kind,
// the zoom when it is not 100 %, and " damaged: ..." for a damaged file.
void FormatTrueColourCaption();
// The same while a decode runs: "IMG_1234.jpg (5/20) loading 40% - Kestrix".
void FormatTrueColourProgressCaption(int percent);
// Sets the window's caption to the true-colour one of now, when it shows a true-colour picture.
void RefreshTrueColourCaption(HWND window);

// The caption of a window with no file: "Kestrix" in true colour, as its captions end, else the
// 1.1 title.
void TitleWithoutFile(HWND window);

// Whether the true-colour reader takes the file: its header is a JPEG frame of a kind it decodes
// and its components can be shown.
bool TrueColourReads(const std::string& path);

// The message of a failed true-colour decode, drawn in the middle of the client area.
void PaintFailure(HWND window, HDC dc);
