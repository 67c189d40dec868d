// SPDX-License-Identifier: MIT
#include "shell/key_bindings.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool ModifiersMatch(const KeyBinding& row, UINT held) {
  held &= MK_CONTROL | MK_SHIFT | MK_ALT;
  switch (row.match) {
    case ModifierMatch::EXACT:
      return held == row.modifiers;
    case ModifierMatch::PLAIN:
      return (held & (MK_CONTROL | MK_ALT)) == 0 &&
             ((row.modifiers & MK_SHIFT) == 0 || (held & MK_SHIFT) != 0);
    case ModifierMatch::ANY:
      return true;
  }
  return false;
}

constexpr size_t KEY_COLUMN_GAP = 3;

}  // namespace

const KeyBinding* BindingOfKey(UINT key, UINT modifiers, bool slideshow_running) {
  for (const KeyBinding& row : KEY_BINDINGS) {
    if (row.when == KeyWhen::SLIDESHOW && !slideshow_running) continue;
    if (row.key == key && ModifiersMatch(row, modifiers)) return &row;
  }
  return nullptr;
}

std::string KeyList() {
  // Rows in a row that do the same thing share a line; their keys are named together, and the
  // slideshow's digits as a range.
  std::vector<std::pair<std::string, const char*>> lines;
  for (const KeyBinding& row : KEY_BINDINGS) {
    if (!lines.empty() && std::strcmp(lines.back().second, row.does) == 0) {
      if (row.when != KeyWhen::SLIDESHOW) lines.back().first += std::string(", ") + row.key_name;
      continue;
    }
    lines.emplace_back(row.when == KeyWhen::SLIDESHOW ? "1 to 9" : row.key_name, row.does);
  }
  size_t width = 0;
  for (const auto& [keys, does] : lines) width = std::max(width, keys.size());
  std::string list;
  for (const auto& [keys, does] : lines)
    list += keys + std::string(width - keys.size() + KEY_COLUMN_GAP, ' ') + does + "\n";
  return list;
}
