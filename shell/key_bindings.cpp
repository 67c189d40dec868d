#include "shell/key_bindings.h"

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

}  // namespace

const KeyBinding* BindingOfKey(UINT key, UINT modifiers) {
  for (const KeyBinding& row : KEY_BINDINGS)
    if (row.key == key && ModifiersMatch(row, modifiers)) return &row;
  return nullptr;
}
