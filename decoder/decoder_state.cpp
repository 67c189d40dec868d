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
  decoder.progress_window = window;
  decoder.path = path;
  decoder.grey_only = grey_only;
  decoder.half_size = size_mode;
  decoder.image_handle = nullptr;
  decoder.image_bits = nullptr;
  decoder.layout = LAYOUT_NONE;
  std::memset(decoder.quant_defined, 0, sizeof decoder.quant_defined);
  std::memset(decoder.huffman_defined, 0, sizeof decoder.huffman_defined);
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
  return decoder.path != nullptr ? decoder.path : "";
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
