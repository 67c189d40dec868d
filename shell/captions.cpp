#include "shell/captions.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "decoder/decoder.h"
#include "shell/shell_state.h"

namespace {

constexpr char PICTURE_CAPTION[] = "%s <%s%s %dx%d %s>";
constexpr char PROGRESS_CAPTION[] = "%s <%s%s %d%%>";
constexpr char HALF_SIZE_SUFFIX[] = " shrinked 2x";

__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(length > 0 ? length : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace

void FormatPictureCaption() {
  const char* layout = decoder.layout < 4 ? LAYOUT_NAMES[decoder.layout] : "";
  shell.caption = Format(PICTURE_CAPTION, TITLE, shell.file_name.c_str(), shell.file_ext.c_str(),
                         int{decoder.image_width}, int{decoder.image_height}, layout);
  if (decoder.half_size != 0) shell.caption += HALF_SIZE_SUFFIX;
}

void FormatProgressCaption(int percent) {
  shell.caption =
      Format(PROGRESS_CAPTION, TITLE, shell.file_name.c_str(), shell.file_ext.c_str(), percent);
}
