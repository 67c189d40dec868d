#include "shell/true_colour_view.h"

#include <cstdio>
#include <utility>

#include "platform/core/memory.h"
#include "shell/captions.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "truecolour/orientation.h"
#include "truecolour/true_colour.h"

namespace {

constexpr char DAMAGED[] = " damaged: ";

// The picture as it is to stand; null when the turned copy cannot be made.
HGLOBAL StandUpright(TrueColourPicture* picture) {
  if (picture->orientation == 1) return picture->image;
  HGLOBAL turned = OrientPicture(picture->image, picture->orientation);
  GlobalFree(picture->image);
  picture->image = nullptr;
  if (picture->orientation >= 5) std::swap(picture->width, picture->height);
  return turned;
}

}  // namespace

HGLOBAL DecodeInTrueColourView(HWND window, uint8_t size_mode, std::string* message) {
  TrueColourLimits limits;
  limits.largest_side = LARGEST_SHOWN_SIDE;
  TrueColourPicture picture =
      DecodeTrueColourFile(window, shell.path.c_str(), shell.grey_option, size_mode, limits);
  if (picture.image == nullptr) {
    // The library's text, for a terminal or the session's log as well as the message box.
    std::fputs(picture.message.c_str(), stderr);
    *message = picture.message;
    return nullptr;
  }
  HGLOBAL shown = StandUpright(&picture);
  if (shown == nullptr) {
    *message = "out of memory...\n";
    return nullptr;
  }
  FormatCaption(static_cast<int>(picture.width), static_cast<int>(picture.height),
                picture.kind.c_str(), picture.half_size);
  if (!picture.warning.empty()) shell.caption += DAMAGED + picture.warning;
  return shown;
}
