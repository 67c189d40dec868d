// SPDX-License-Identifier: MIT
#include "decoder/decoder_state.h"

#include <cstdarg>
#include <cstring>

#include "platform/core/format.h"
#include "platform/core/progress.h"

const char LAYOUT_NAMES[4][4] = {" Y ", "422", "411", "444"};

DecoderState decoder;
int16_t ErrorFlag = 0;
std::string ErrorText;

void ResetDecode(HWND window, const char* path, uint8_t grey_only, uint8_t size_mode) {
  decoder.call.progress_window = window;
  decoder.call.path = path;
  decoder.call.grey_only = grey_only;
  decoder.image.half_size = size_mode;
  decoder.image.image_handle = nullptr;
  decoder.image.image_bits = nullptr;
  decoder.frame.layout = LAYOUT_NONE;
  std::memset(decoder.frame.quant_defined, 0, sizeof decoder.frame.quant_defined);
  std::memset(decoder.frame.huffman_defined, 0, sizeof decoder.frame.huffman_defined);
  ErrorFlag = 0;
  ForgetDecodeStop();
}

namespace {

// Formats one message into ErrorText, however long the path is.
__attribute__((format(printf, 1, 2))) void Report(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ErrorText = FormatTextList(format, arguments);
  va_end(arguments);
  ErrorFlag = -1;
}

const char* Path() {
  return decoder.call.path != nullptr ? decoder.call.path : "";
}

}  // namespace

void ReportRstMismatch(uint8_t expected, uint8_t found) {
  Report("%s: RST %2x expected. Got %2x instead!\n", Path(), unsigned{expected}, unsigned{found});
}
void ReportStrayMarker(uint8_t code) {
  Report("%s: Marker %2x shouldn't be here!\n", Path(), unsigned{code});
}
void ReportNotJpeg() {
  Report("%s doesn't look like a JPEG...\n", Path());
}
void ReportCannotOpen() {
  Report(CANNOT_OPEN_MESSAGE, Path());
}
void ReportUnexpectedEof() {
  Report("Unexpected EOF %s...\n", Path());
}
void ReportOutOfMemory() {
  Report("out of memory...\n");
}
void ReportFunnyFormat() {
  Report("%s has a funny video format...\n", Path());
}
void ReportFunnyScanComponent() {
  Report("%s has a funny scan component...\n", Path());
}
void ReportFunnyTable() {
  Report("%s has a funny table number...\n", Path());
}
void ReportUndefinedTable() {
  Report("%s uses a table it doesn't define...\n", Path());
}
void ReportNoPicture() {
  Report(NO_PICTURE_MESSAGE, Path());
}
void ReportStopped() {
  Report(STOPPED_MESSAGE, Path());
}
