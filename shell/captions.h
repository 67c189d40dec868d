// SPDX-License-Identifier: MIT
// The window captions: the picture's after a decode, the percentage during one.
#pragma once

struct DecodedPicture;

// "Kestrix 1.1 <NAME.EXT 600x400 422>", with " shrinked 2x" at half size, for the picture of a
// successful decode; into shell.caption.
void FormatPictureCaption(const DecodedPicture& picture);
// The same for a picture of another decoder: its size, its layout text, whether it is at half
// size; into shell.caption.
void FormatCaption(int width, int height, const char* layout, bool half_size);
// "Kestrix 1.1 <NAME.EXT 40%>"; into shell.caption.
void FormatProgressCaption(int percent);
