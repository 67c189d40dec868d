// SPDX-License-Identifier: MIT
// The decoder's entry and its marker driver.
#include "decoder/decoder.h"
#include "decoder/decoder_state.h"
#include "decoder/headers.h"
#include "decoder/input_buffer.h"
#include "decoder/markers.h"
#include "decoder/scan.h"
#include "output/output_image.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"

namespace {

// The frame header and everything after it until EOI.
int DecodeFrame() {
  if (ReadFrameHeader() != 0) return -1;
  decoder.image.image_bits = LockDibPixel(decoder.image.image_handle, 0, 0);
  int result = -1;
  for (;;) {
    uint8_t code = NextMarker();
    if (code == 0) break;
    if (code == EOI_MARKER) {
      result = 0;
      break;
    }
    if (code == SOS_MARKER) {
      if (DecodeScan() != 0) break;
      continue;
    }
    if (HandleTableMarker(code) != 0) break;
  }
  UnlockDib(decoder.image.image_handle);
  decoder.image.image_bits = nullptr;
  return result;
}

// The SOI check and the markers before the frame header.
int ParseMarkers() {
  decoder.scan.picture_done = 0;
  if (NextMarker() != SOI_MARKER) {
    ReportNotJpeg();
    return -1;
  }
  decoder.frame.restart_interval = 0;
  for (;;) {
    uint8_t code = NextMarker();
    if (code == 0) return -1;
    if (code == EOI_MARKER) return 0;
    if (code == SOF0_MARKER) return DecodeFrame();
    if (code == JPG_MARKER) continue;  // its contents are passed over by the next search
    if (HandleTableMarker(code) != 0) return -1;
  }
}

}  // namespace

HGLOBAL DecodeJpegFile(HWND window, const char* path, uint8_t grey_only, uint8_t size_mode,
                       DecodedPicture* picture) {
  ResetDecode(window, path, grey_only, size_mode);
  decoder.call.input_file = OpenInputFile(path);
  bool decoded = false;
  if (decoder.call.input_file == nullptr) {
    ReportCannotOpen();
  } else {
    decoded = OpenInputBuffer() == 0 && ParseMarkers() == 0;
    CloseInputFile(decoder.call.input_file);
    decoder.call.input_file = nullptr;
  }
  if (decoded && decoder.image.image_handle == nullptr) {
    ReportNoPicture();  // EOI came before any frame
    decoded = false;
  }
  if (!decoded && decoder.image.image_handle != nullptr) {
    GlobalFree(decoder.image.image_handle);
    decoder.image.image_handle = nullptr;
  }
  HGLOBAL image = decoder.image.image_handle;
  decoder.image.image_handle = nullptr;
  if (image != nullptr && picture != nullptr) {
    *picture =
        DecodedPicture{decoder.frame.image_width, decoder.frame.image_height, decoder.frame.layout,
                       static_cast<uint8_t>(decoder.image.half_size != 0 ? 1 : 0)};
  }
  return image;
}
