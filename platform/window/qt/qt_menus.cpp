// SPDX-License-Identifier: MIT
// The menu bar: built from the window's menu, its items enabled and checked as the window
// layer's menu says, and its choices reported as the user's.
#include <QMenu>

#include "platform/window/menu.h"
#include "platform/window/qt/qt_backend.h"
#include "platform/window/user_input.h"

namespace {

QString ItemText(const MenuItem& item) {
  QString text = QString::fromUtf8(item.text.c_str());
  // Qt shows what follows a tab as the item's shortcut.
  if (!item.shortcut.empty()) text += '\t' + QString::fromUtf8(item.shortcut.c_str());
  return text;
}

void AddItems(TopLevelWidget* top, QMenu* menu, const Menu& items) {
  for (const MenuItem& item : items.items) {
    if (item.flags & MF_SEPARATOR) {
      menu->addSeparator();
    } else if (item.popup != nullptr) {
      QMenu* popup = menu->addMenu(ItemText(item));
      top->menu_bindings.push_back({&item, popup->menuAction(), popup});
      AddItems(top, popup, *item.popup);
    } else {
      QAction* action = menu->addAction(ItemText(item));
      top->menu_bindings.push_back({&item, action, nullptr});
      HWND window = top->window;
      UINT id = item.id;
      QObject::connect(action, &QAction::triggered, top, [top, window, id] {
        RefreshMenuBar(top);  // the window decides the check marks, not Qt
        UserChoseMenuItem(window, id);
      });
    }
  }
}

}  // namespace

void BuildMenuBar(TopLevelWidget* top) {
  const Menu* menu = top->window->menu;
  top->menu_bar = new QMenuBar(top);
  for (const MenuItem& item : menu->items) {
    if (item.popup != nullptr) {
      QMenu* popup = top->menu_bar->addMenu(ItemText(item));
      top->menu_bindings.push_back({&item, popup->menuAction(), popup});
      AddItems(top, popup, *item.popup);
    } else if (!(item.flags & MF_SEPARATOR)) {
      QAction* action = top->menu_bar->addAction(ItemText(item));
      top->menu_bindings.push_back({&item, action, nullptr});
      HWND window = top->window;
      UINT id = item.id;
      QObject::connect(action, &QAction::triggered, top,
                       [window, id] { UserChoseMenuItem(window, id); });
    }
  }
  RefreshMenuBar(top);
  // The window is never narrower than its whole menu bar, which would fold its popups away.
  top->setMinimumSize(top->menu_bar->sizeHint().width(), MenuBarHeight());
}

// MF_GRAYED draws an item grey; MF_DISABLED alone leaves its look and only stops it being chosen,
// which the window layer checks for an item, and a popup that cannot open shows here: its
// action in the bar keeps its look but loses its menu while the popup is disabled.
void ShowWhetherEnabled(const MenuBinding& binding) {
  binding.action->setEnabled(!(binding.item->flags & MF_GRAYED));
  if (binding.popup == nullptr) return;
  bool opens = !(binding.item->flags & (MF_GRAYED | MF_DISABLED));
  if (opens && binding.action->menu<QMenu*>() == nullptr) binding.action->setMenu(binding.popup);
  if (!opens && binding.action->menu<QMenu*>() != nullptr) binding.action->setMenu(nullptr);
}

void RefreshMenuBar(TopLevelWidget* top) {
  for (const MenuBinding& binding : top->menu_bindings) {
    bool checked = binding.item->flags & MF_CHECKED;
    ShowWhetherEnabled(binding);
    // Only a checked item shows a mark, as menus here always did.
    binding.action->setCheckable(checked);
    binding.action->setChecked(checked);
  }
}

void BackendMenuChanged(HMENU menu) {
  if (TopLevelWidget* top = TopLevelOf(menu->owner))
    if (!menu->system) RefreshMenuBar(top);
}
