// The window captions: the picture's after a decode, the percentage during one.
#pragma once

struct DecodedPicture;

// "Kestrix 1.1 <NAME.EXT 600x400 422>", with " shrinked 2x" at half size, for the picture of a
// successful decode; into shell.caption.
void FormatPictureCaption(const DecodedPicture& picture);
// "Kestrix 1.1 <NAME.EXT 40%>"; into shell.caption.
void FormatProgressCaption(int percent);
