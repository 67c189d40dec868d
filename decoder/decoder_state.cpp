#include "decoder/decoder_state.h"

#include <cstdarg>
#include <cstdio>

const char LAYOUT_NAMES[4][4] = {" Y ", "422", "411", "444"};

DecoderState decoder;
int16_t ErrorFlag = 0;
std::string ErrorText;

namespace {

// Formats one message into ErrorText, however long the path is.
void Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  ErrorText.assign(length > 0 ? length : 0, '\0');
  if (length > 0) std::vsnprintf(ErrorText.data(), length + 1, format, again);
  va_end(again);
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
  Report("Can't open %s...\n", Path());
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
  Report("%s has no picture...\n", Path());
}
