// The window captions: the picture's after a decode, the percentage during one.
#pragma once

// "Kestrix 1.1 <NAME.EXT 600x400 422>", with " shrinked 2x" at half size, from the decoder's
// state after a successful decode; into shell.caption.
void FormatPictureCaption();
// "Kestrix 1.1 <NAME.EXT 40%>"; into shell.caption.
void FormatProgressCaption(int percent);
