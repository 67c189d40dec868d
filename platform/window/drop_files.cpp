// SPDX-License-Identifier: MIT
// Dropped files: the drop record handed over with WM_DROPFILES and the paths read from it.
#include <algorithm>
#include <cstring>

#include "platform/window/drop_files.h"
#include "platform/window/user_input.h"
#include "platform/window/window_records.h"

// Carries file paths from a drop by the user to the window that receives it. UserDroppedFiles
// allocates a record, lists it in live_drops and posts its address as the message's WPARAM;
// DragQueryFile then reads it until DragFinish frees it. The handle is the record's address, and
// each use looks it up in the list first, so a handle already released finds nothing.
struct DropRecord {
  std::vector<std::string> paths;
};

namespace {

std::vector<DropRecord*> live_drops;

DropRecord* FindDrop(HDROP drop) {
  auto found = std::find(live_drops.begin(), live_drops.end(), drop);
  return found == live_drops.end() ? nullptr : *found;
}

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
  if (Window* record = FindWindowRecord(window)) record->accepts_files = accept != FALSE;
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  DropRecord* record = FindDrop(drop);
  if (record == nullptr) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(record->paths.size());
  if (index >= record->paths.size()) return 0;
  const std::string& path = record->paths[index];
  if (buffer == nullptr) return static_cast<UINT>(path.size());
  // Without room for the NUL nothing is written; size - 1 would also wrap round to a huge length.
  if (size == 0) return 0;
  // A path of 10 bytes in a buffer of 8 is cut to 7 bytes and a NUL, and 7 is returned.
  size_t length = std::min<size_t>(path.size(), size - 1);
  std::memcpy(buffer, path.data(), length);
  buffer[length] = '\0';
  return static_cast<UINT>(length);
}

void DragFinish(HDROP drop) {
  DropRecord* record = FindDrop(drop);
  if (record == nullptr) return;
  live_drops.erase(std::find(live_drops.begin(), live_drops.end(), record));
  delete record;
}

long DropsInUse() {
  return static_cast<long>(live_drops.size());
}

void ReleaseAllDrops() {
  for (DropRecord* record : live_drops) delete record;
  live_drops.clear();
}

bool UserDroppedFiles(HWND window, const std::vector<std::string>& paths) {
  Window* record = FindWindowRecord(window);
  // A window disabled by a modal dialog refuses drops, as does one that never asked for them.
  if (record == nullptr || !record->accepts_files || !record->enabled || paths.empty())
    return false;
  auto* drop = new DropRecord{paths};
  live_drops.push_back(drop);
  PostMessage(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  return true;
}
