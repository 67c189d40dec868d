// SPDX-License-Identifier: MIT
#include "platform/window/clipboard.h"

#include "platform/core/memory.h"
#include "platform/window/backend.h"

BOOL SetClipboardPicture(HGLOBAL picture, const char* path) {
  if (picture == nullptr) return FALSE;
  // A null path becomes empty text, because the headless backend builds a std::string from it.
  return BackendSetClipboard(picture, path ? path : "");
}
