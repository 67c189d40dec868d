// The decoder's entry: a baseline JPEG file becomes an OutputImage.
#pragma once

#include <cstdint>

#include "decoder/decoder_state.h"
#include "platform/core/types.h"

// Decodes the file at `path`. Returns the image's handle, which the caller then owns and frees
// with GlobalFree, or null with the message in ErrorText. `window` is passed to ProgressPump.
HGLOBAL DecodeJpegFile(HWND window, const char* path, uint8_t grey_only, uint8_t size_mode);

int ParseMarkers();
int DecodeFrame();
int HandleTableMarker(uint8_t code);
