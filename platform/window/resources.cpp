// SPDX-License-Identifier: MIT
// Finding a program's resources by name, and the icon and cursor records loaded from them.
#include <cstring>
#include <list>
#include <string>

#include "platform/window/resources.h"

struct Icon {
  std::string name;
};
struct Cursor {
  std::string name;
};

namespace {

// Loaded icons and cursors live as long as the process, as loaded resources do.
std::list<Icon> icons;
std::list<Cursor> cursors;

template <typename Record>
const Record* FindByName(std::span<const Record> records, const char* name) {
  if (name == nullptr) return nullptr;
  for (const Record& record : records)
    if (std::strcmp(record.name, name) == 0) return &record;
  return nullptr;
}

}  // namespace

const MenuResource* FindMenuResource(HINSTANCE instance, const char* name) {
  return instance ? FindByName(instance->menus, name) : nullptr;
}

const DialogResource* FindDialogResource(HINSTANCE instance, const char* name) {
  return instance ? FindByName(instance->dialogs, name) : nullptr;
}

HICON LoadIcon(HINSTANCE, const char* name) {
  if (name == nullptr) return nullptr;
  for (Icon& icon : icons)
    if (icon.name == name) return &icon;
  return &icons.emplace_back(Icon{name});
}

HCURSOR LoadCursor(HINSTANCE, const char* name) {
  if (name == nullptr) return nullptr;
  for (Cursor& cursor : cursors)
    if (cursor.name == name) return &cursor;
  return &cursors.emplace_back(Cursor{name});
}

const char* IconName(HICON icon) {
  return icon ? icon->name.c_str() : "";
}
const char* CursorName(HCURSOR cursor) {
  return cursor ? cursor->name.c_str() : "";
}
