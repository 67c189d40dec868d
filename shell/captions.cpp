// SPDX-License-Identifier: MIT
#include "shell/captions.h"

#include <string>

#include "decoder/decoder.h"
#include "platform/core/format.h"
#include "shell/shell_state.h"

namespace {

// Builds the title text from the file name parts held in shell and replaces shell.caption with it;
// putting it on the window is left to the caller.
constexpr char PICTURE_CAPTION[] = "%s <%s%s %dx%d %s>";
constexpr char PROGRESS_CAPTION[] = "%s <%s%s %d%%>";
constexpr char HALF_SIZE_SUFFIX[] = " shrinked 2x";

}  // namespace

void FormatPictureCaption(const DecodedPicture& picture) {
  // A layout of 4 or more gets empty text rather than an index past the four names, so the caption
  // ends "600x400 >".
  const char* layout = picture.layout < 4 ? LAYOUT_NAMES[picture.layout] : "";
  FormatCaption(picture.width, picture.height, layout, picture.half_size != 0);
}

void FormatCaption(int width, int height, const char* layout, bool half_size) {
  // The format puts no dot between name and extension, so one of them must carry it.
  shell.caption = FormatText(PICTURE_CAPTION, TITLE, shell.file_name.c_str(),
                             shell.file_ext.c_str(), width, height, layout);
  if (half_size) shell.caption += HALF_SIZE_SUFFIX;
}

void FormatProgressCaption(int percent) {
  shell.caption =
      FormatText(PROGRESS_CAPTION, TITLE, shell.file_name.c_str(), shell.file_ext.c_str(), percent);
}
