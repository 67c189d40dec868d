// SPDX-License-Identifier: MIT
// The Qt backend's own parts: the widgets that show a window, and the helpers they share.
#pragma once

#include <QCursor>
#include <QDialog>
#include <QIcon>
#include <QMenuBar>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "platform/window/window_records.h"

// The client area: shows the window's surface.
class ClientWidget : public QWidget {
 public:
  ClientWidget(HWND window, QWidget* parent);
  HWND window;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCursor dragging_cursor_;
};

// A scroll bar whose wheel turns go to its window, as the client area's do.
class ScrollBarWidget : public QScrollBar {
 public:
  ScrollBarWidget(Qt::Orientation orientation, QWidget* parent);

 protected:
  void wheelEvent(QWheelEvent* event) override;
};

struct MenuBinding {
  const MenuItem* item;
  QAction* action;
  QMenu* popup;  // the popup that the action opens, or null for a command
};

// A top-level window: the menu bar, the client area and the two scroll bars, laid out from the
// window layer's sizes. Its events become the user's actions of platform/window/user_input.h.
// Its geometry is the window manager's: the program asks for the frame's place and the size
// inside the frame, and the window manager's configure events tell the window layer what it
// gave, so that the client size and the scroll bars follow the real window.
class TopLevelWidget : public QWidget {
 public:
  explicit TopLevelWidget(HWND window);
  // Asks for the window layer's place: the frame's top left and the inner size. True when a
  // new size was asked of the screen, whose answer comes back as a resize event.
  bool Place(bool move = true);
  void Layout();
  void SyncScrollBar(int bar);

  HWND window;
  QMenuBar* menu_bar = nullptr;
  ClientWidget* client;
  ScrollBarWidget* bars[2];
  std::vector<MenuBinding> menu_bindings;
  // Full screen came from the maximised state, which leaving it gives back.
  bool maximised_before_full_screen = false;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ScrollAction(int bar, int action);
  bool placing_ = false;  // the events of the program's own requests, already known
};

// A dialog made from a dialog template; its buttons, Escape and its close button are reported
// to the dialog procedure, which decides when it ends.
class TemplateDialog : public QDialog {
 public:
  TemplateDialog(HWND dialog, QWidget* parent);
  HWND dialog;

 public:
  void reject() override;
};

TopLevelWidget* TopLevelOf(HWND window);
// The widget a dialog of `owner` belongs to, or null.
QWidget* OwnerWidget(HWND owner);
// The first top-level widget made, for the frame metrics.
TopLevelWidget* MainTopLevel();
QIcon IconNamed(const char* name);
Qt::CursorShape CursorShapeNamed(const char* name);
int MenuBarHeight();
void BuildMenuBar(TopLevelWidget* top);
void RefreshMenuBar(TopLevelWidget* top);
UINT VirtualKeyOf(int qt_key);
UINT ModifiersOf(Qt::KeyboardModifiers modifiers);
// Qt's name filters for an OPENFILENAME filter: each text keeps its words and finds its
// patterns in both cases ("JPEG (*.jpg)" with "*.jpg;*.jpeg" also finds X.JPG and x.jpeg).
// With HideNameFilterDetails the dialog shows the text before the last bracket.
QStringList QtNameFilters(const char* filter);
