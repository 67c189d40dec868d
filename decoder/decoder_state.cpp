// SPDX-License-Identifier: MIT
#include "decoder/decoder_state.h"

#include <cstdarg>
#include <cstring>

#include "platform/core/format.h"

void ResetDecode(Decode& decoder, const char* path, uint8_t grey_only, uint8_t size_mode,
                 Progress* progress) {
  decoder.call.progress = progress;
  decoder.call.path = path;
  decoder.call.grey_only = grey_only;
  decoder.call.stopped = false;
  decoder.image.half_size = size_mode;
  decoder.image.image_handle = nullptr;
  decoder.output.image_bits = nullptr;
  decoder.output.progress = progress;
  decoder.output.stopped = 0;
  decoder.output.picture_done = 0;
  decoder.frame.layout = LAYOUT_NONE;
  std::memset(decoder.frame.quant_defined, 0, sizeof decoder.frame.quant_defined);
  std::memset(decoder.frame.huffman_defined, 0, sizeof decoder.frame.huffman_defined);
  for (bool& stale : decoder.lookups.stale) stale = true;
  decoder.ErrorFlag = 0;
}

namespace {

// Formats one message into ErrorText, however long the path is.
__attribute__((format(printf, 2, 3))) void Report(Decode& decoder, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  decoder.ErrorText = FormatTextList(format, arguments);
  va_end(arguments);
  decoder.ErrorFlag = -1;
}

const char* Path(const Decode& decoder) {
  return decoder.call.path != nullptr ? decoder.call.path : "";
}

}  // namespace

void ReportRstMismatch(Decode& decoder, uint8_t expected, uint8_t found) {
  Report(decoder, "%s: RST %2x expected. Got %2x instead!\n", Path(decoder), unsigned{expected},
         unsigned{found});
}
void ReportStrayMarker(Decode& decoder, uint8_t code) {
  Report(decoder, "%s: Marker %2x shouldn't be here!\n", Path(decoder), unsigned{code});
}
void ReportNotJpeg(Decode& decoder) {
  Report(decoder, "%s doesn't look like a JPEG...\n", Path(decoder));
}
void ReportCannotOpen(Decode& decoder) {
  Report(decoder, CANNOT_OPEN_MESSAGE, Path(decoder));
}
void ReportUnexpectedEof(Decode& decoder) {
  Report(decoder, "Unexpected EOF %s...\n", Path(decoder));
}
void ReportOutOfMemory(Decode& decoder) {
  Report(decoder, "out of memory...\n");
}
void ReportFunnyFormat(Decode& decoder) {
  Report(decoder, "%s has a funny video format...\n", Path(decoder));
}
void ReportFunnyScanComponent(Decode& decoder) {
  Report(decoder, "%s has a funny scan component...\n", Path(decoder));
}
void ReportFunnyTable(Decode& decoder) {
  Report(decoder, "%s has a funny table number...\n", Path(decoder));
}
void ReportUndefinedTable(Decode& decoder) {
  Report(decoder, "%s uses a table it doesn't define...\n", Path(decoder));
}
void ReportNoPicture(Decode& decoder) {
  Report(decoder, NO_PICTURE_MESSAGE, Path(decoder));
}
void ReportStopped(Decode& decoder) {
  decoder.call.stopped = true;
  Report(decoder, STOPPED_MESSAGE, Path(decoder));
}
