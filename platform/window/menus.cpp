// SPDX-License-Identifier: MIT
// Menus: built from menu resources, found by command or by position, enabled and checked.
#include <functional>

#include "platform/window/backend.h"
#include "platform/window/menu.h"
#include "platform/window/window_records.h"

namespace {

// An item is enabled exactly when both bits are clear, since MF_ENABLED is 0.
constexpr UINT ENABLE_BITS = MF_GRAYED | MF_DISABLED;

struct ItemPath {
  MenuItem* item = nullptr;
  bool path_enabled = true;  // every popup above the item is enabled
};

// Depth-first search for a command; popups on the way decide whether it can be reached.
ItemPath FindByCommand(Menu* menu, UINT id, bool enabled_so_far) {
  // Only entries without a popup can match, so an item that opens a popup is reached by position
  // alone. If an id occurs twice, the first in depth-first order wins.
  for (MenuItem& item : menu->items) {
    if (item.popup != nullptr) {
      // The popup's own state is folded in on the way down. A disabled popup is still searched, so
      // its commands can be enabled or checked while out of reach.
      ItemPath found =
          FindByCommand(item.popup, id, enabled_so_far && (item.flags & ENABLE_BITS) == 0);
      if (found.item != nullptr) return found;
    } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
      return {&item, enabled_so_far};
    }
  }
  // path_enabled is true in this empty result, so callers must test item first.
  return {};
}

MenuItem* FindItem(HMENU menu, UINT item, UINT flags) {
  if (menu == nullptr) return nullptr;
  // A position counts the direct items of this menu from 0, separators included; popups are not
  // entered.
  if (flags & MF_BYPOSITION) return item < menu->items.size() ? &menu->items[item] : nullptr;
  return FindByCommand(menu, item, true).item;
}

// Popups get the owner too, because MenuChanged looks at the menu it was handed, which may be a
// popup.
void SetOwner(Menu* menu, HWND owner) {
  menu->owner = owner;
  for (MenuItem& item : menu->items)
    if (item.popup != nullptr) SetOwner(item.popup, owner);
}

// Reads the items of one popup (or the bar) from the template, up to its MF_END entry.
Menu* ReadMenuLevel(std::span<const MenuTemplateItem> items, size_t* next) {
  auto* menu = new Menu;
  while (*next < items.size()) {
    // The index is shared with the nested calls. For popup A, its last child X and then B, reading
    // A leaves it at 1, the nested call takes X and leaves it at 2, and this level goes on with B.
    const MenuTemplateItem& entry = items[(*next)++];
    MenuItem item;
    item.id = entry.id;
    // MF_END only shapes the template and is not kept in the item.
    item.flags = entry.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    item.text = entry.text ? entry.text : "";
    item.shortcut = entry.shortcut ? entry.shortcut : "";
    if (entry.flags & MF_POPUP) item.popup = ReadMenuLevel(items, next);
    menu->items.push_back(std::move(item));
    // Tested after the item is stored and its children are read, so the last entry of a level may
    // itself be a popup.
    if (entry.flags & MF_END) break;
  }
  return menu;
}

void MenuChanged(HMENU menu) {
  if (menu->owner != nullptr) BackendMenuChanged(menu);
}

}  // namespace

HMENU CreateMenuFromResource(HINSTANCE instance, const char* name, HWND owner) {
  const MenuResource* resource = FindMenuResource(instance, name);
  if (resource == nullptr) return nullptr;
  size_t next = 0;
  Menu* menu = ReadMenuLevel(resource->items, &next);
  SetOwner(menu, owner);
  return menu;
}

HMENU CreateSystemMenu(HWND owner) {
  static const MenuTemplateItem SYSTEM_ITEMS[] = {
      {0, SC_RESTORE, "&Restore", nullptr},   {0, SC_MOVE, "&Move", nullptr},
      {0, SC_SIZE, "&Size", nullptr},         {0, SC_MINIMIZE, "Mi&nimize", nullptr},
      {0, SC_MAXIMIZE, "Ma&ximize", nullptr}, {MF_SEPARATOR, 0, nullptr, nullptr},
      {MF_END, SC_CLOSE, "&Close", "Alt+F4"},
  };
  size_t next = 0;
  Menu* menu = ReadMenuLevel(SYSTEM_ITEMS, &next);
  menu->system = true;
  SetOwner(menu, owner);
  return menu;
}

void DestroyMenuTree(HMENU menu) {
  if (menu == nullptr) return;
  // Command items have a null popup, which ends the recursion.
  for (MenuItem& item : menu->items) DestroyMenuTree(item.popup);
  delete menu;
}

HMENU GetMenu(HWND window) {
  Window* record = FindWindowRecord(window);
  return record ? record->menu : nullptr;
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
  Window* record = FindWindowRecord(window);
  if (record == nullptr) return nullptr;
  // Reverting frees the old menu, so handles taken from it earlier must not be used again; the new
  // one is fetched by a second call.
  if (revert) {
    DestroyMenuTree(record->system_menu);
    record->system_menu = CreateSystemMenu(window);
    return nullptr;
  }
  return record->system_menu;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = FindItem(menu, item, flags);
  if (found == nullptr) return -1;
  int previous = static_cast<int>(found->flags & ENABLE_BITS);
  // Only the enable bits change: a grayed and checked item (0x9) set to MF_ENABLED becomes 0x8,
  // and 1 is returned.
  found->flags = (found->flags & ~ENABLE_BITS) | (flags & ENABLE_BITS);
  MenuChanged(menu);
  return previous;
}

int CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = FindItem(menu, item, flags);
  if (found == nullptr) return -1;
  int previous = static_cast<int>(found->flags & MF_CHECKED);
  found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  MenuChanged(menu);
  return previous;
}

int GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = FindItem(menu, item, flags);
  // -1 has every bit set, so compare with it before testing a flag.
  return found ? static_cast<int>(found->flags) : -1;
}

BOOL IsMenuCommandEnabled(HMENU menu, UINT id) {
  if (menu == nullptr) return FALSE;
  ItemPath found = FindByCommand(menu, id, true);
  return found.item != nullptr && found.path_enabled && (found.item->flags & ENABLE_BITS) == 0;
}
