// SPDX-License-Identifier: MIT
#include "platform/window/clipboard.h"

#include "platform/core/memory.h"
#include "platform/window/backend.h"

// Keeps the picture's memory locked only while the backend reads it; a block that cannot be locked
// leaves the clipboard as it was.
BOOL SetClipboardPicture(HGLOBAL picture, const char* path) {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(picture));
  if (header == nullptr) return FALSE;
  bool copied = BackendSetClipboard(header, path ? path : "");
  GlobalUnlock(picture);
  return copied;
}
