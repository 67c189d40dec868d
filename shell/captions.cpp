#include "shell/captions.h"

#include <string>

#include "decoder/decoder.h"
#include "platform/core/format.h"
#include "shell/shell_state.h"

namespace {

constexpr char PICTURE_CAPTION[] = "%s <%s%s %dx%d %s>";
constexpr char PROGRESS_CAPTION[] = "%s <%s%s %d%%>";
constexpr char HALF_SIZE_SUFFIX[] = " shrinked 2x";

}  // namespace

void FormatPictureCaption(const DecodedPicture& picture) {
  const char* layout = picture.layout < 4 ? LAYOUT_NAMES[picture.layout] : "";
  shell.caption =
      FormatText(PICTURE_CAPTION, TITLE, shell.file_name.c_str(), shell.file_ext.c_str(),
                 int{picture.width}, int{picture.height}, layout);
  if (picture.half_size != 0) shell.caption += HALF_SIZE_SUFFIX;
}

void FormatProgressCaption(int percent) {
  shell.caption =
      FormatText(PROGRESS_CAPTION, TITLE, shell.file_name.c_str(), shell.file_ext.c_str(), percent);
}
