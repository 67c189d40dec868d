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
#include "platform/core/local_objects.h"
#include "platform/core/memory.h"

namespace {

// The frame header and everything after it until EOI.
int DecodeFrame(Decode& decoder) {
  if (ReadFrameHeader(decoder) != 0) return -1;
  decoder.output.image_bits = LockDibPixel(decoder.image.image_handle, 0, 0);
  int result = -1;
  for (;;) {
    uint8_t code = NextMarker(decoder);
    if (code == 0) break;
    if (code == EOI_MARKER) {
      result = 0;
      break;
    }
    if (code == SOS_MARKER) {
      if (DecodeScan(decoder) != 0) break;
      continue;
    }
    if (HandleTableMarker(decoder, code) != 0) break;
  }
  UnlockDib(decoder.image.image_handle);
  decoder.output.image_bits = nullptr;
  return result;
}

// The SOI check and the markers before the frame header.
int ParseMarkers(Decode& decoder) {
  decoder.output.picture_done = 0;
  if (NextMarker(decoder) != SOI_MARKER) {
    if (!decoder.call.stopped) ReportNotJpeg(decoder);
    return -1;
  }
  decoder.frame.restart_interval = 0;
  for (;;) {
    uint8_t code = NextMarker(decoder);
    if (code == 0) return -1;
    if (code == EOI_MARKER) return 0;
    if (code == SOF0_MARKER) return DecodeFrame(decoder);
    if (code == JPG_MARKER) continue;  // its contents are passed over by the next search
    if (HandleTableMarker(decoder, code) != 0) return -1;
  }
}

}  // namespace

HGLOBAL DecodeJpegFile(const char* path, uint8_t grey_only, uint8_t size_mode, Progress* progress,
                       DecodedPicture* picture, std::string* message) {
  LocalObject<Decode> record = MakeLocalObject<Decode>();
  if (record == nullptr) {
    if (message != nullptr) *message = "out of memory...\n";
    return nullptr;
  }
  HGLOBAL image = DecodeInto(*record, path, grey_only, size_mode, progress, picture);
  if (image == nullptr && message != nullptr) *message = record->ErrorText;
  return image;
}

HGLOBAL DecodeInto(Decode& decoder, const char* path, uint8_t grey_only, uint8_t size_mode,
                   Progress* progress, DecodedPicture* picture) {
  ResetDecode(decoder, path, grey_only, size_mode, progress);
  decoder.call.input_file = OpenInputFile(path);
  bool decoded = false;
  if (decoder.call.input_file == nullptr) {
    ReportCannotOpen(decoder);
  } else {
    decoded = OpenInputBuffer(decoder) == 0 && ParseMarkers(decoder) == 0;
    CloseInputFile(decoder.call.input_file);
    decoder.call.input_file = nullptr;
  }
  FreeLocalBlocks(&decoder.blocks);
  if (decoded && decoder.image.image_handle == nullptr) {
    ReportNoPicture(decoder);  // EOI came before any frame
    decoded = false;
  }
  if (!decoded) {
    if (decoder.image.image_handle != nullptr) GlobalFree(decoder.image.image_handle);
    decoder.image.image_handle = nullptr;
    return nullptr;
  }
  if (picture != nullptr) {
    *picture =
        DecodedPicture{decoder.frame.image_width, decoder.frame.image_height, decoder.frame.layout,
                       static_cast<uint8_t>(decoder.image.half_size != 0 ? 1 : 0)};
  }
  HGLOBAL image = decoder.image.image_handle;
  decoder.image.image_handle = nullptr;
  return image;
}
