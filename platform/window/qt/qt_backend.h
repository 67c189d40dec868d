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
  void mouseDoubleClickEvent(QMouseEvent* event) override;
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
  // The first showing has been answered: a window manager that gave another size than the one
  // asked (a tiling one, which gives each window its tile) decides the window's size from then
  // on, and the window takes what it gives rather than asking again.
  void FirstShown(QSize asked);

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
  // Watches the native window's exposures: see the definition.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScrollAction(int bar, int action);
  bool placing_ = false;  // the events of the program's own requests, already known
  // Where the compositor alone places windows (Wayland), a window is placed once, as it is first
  // shown at its first size; the first picture's larger size is then shown anew so that the
  // compositor places the window for it, rather than letting it grow off the screen's edge.
  bool placed_for_picture_ = false;
  bool manager_sizes_ = false;  // the window manager decides the size (FirstShown)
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

// The window layer reckons in the screen's pixels, so that a picture shows one pixel to one
// whatever the desktop's scale; Qt's widgets reckon in its logical pixels, the screen's divided
// by that scale, so that menus, dialogs and text follow it. These turn one into the other: a
// size in logical pixels is never less than the screen's size it stands for (a window never too
// small for its picture), a place is the nearest.
qreal ScreenScale();
int ToScreen(qreal logical);
QPoint ToScreen(const QPointF& logical);
QRect ToScreen(const QRect& logical);
// A bounding area (the screen, its work area) in the screen's pixels, never beyond the real one:
// Qt's logical screen is the real one scaled and rounded.
QRect ToScreenWithin(const QRect& logical);
int ToLogicalSize(int screen);
int ToLogicalPlace(int screen);
// The logical rectangle that covers a rectangle of the screen's pixels, and the other way.
QRect ToLogicalCovering(const QRect& screen);
QRect ScreenCovering(const QRect& logical);

TopLevelWidget* TopLevelOf(HWND window);
// A dialog that has ended gives the keyboard back to its owner's picture, so that the next key
// is the window's (the menu bar that opened the dialog would otherwise take it).
void GiveKeyboardBack(QWidget* owner);
// The widget a dialog of `owner` belongs to, or null.
QWidget* OwnerWidget(HWND owner);
// The first top-level widget made, for the frame metrics.
TopLevelWidget* MainTopLevel();
QIcon IconNamed(const char* name);
Qt::CursorShape CursorShapeNamed(const char* name);
// The menu bar's height, in logical pixels.
int MenuBarHeight();
void BuildMenuBar(TopLevelWidget* top);
void RefreshMenuBar(TopLevelWidget* top);
UINT VirtualKeyOf(int qt_key);
UINT ModifiersOf(Qt::KeyboardModifiers modifiers);
// Qt's name filters for an OPENFILENAME filter: each text keeps its words and finds its
// patterns in both cases ("JPEG (*.jpg)" with "*.jpg;*.jpeg" also finds X.JPG and x.jpeg).
// With HideNameFilterDetails the dialog shows the text before the last bracket.
QStringList QtNameFilters(const char* filter);
// Before the application starts: where no message bus runs for the user (no
// DBUS_SESSION_BUS_ADDRESS, no bus in XDG_RUNTIME_DIR), none is to be started for the viewer;
// DBUS_SESSION_BUS_ADDRESS then says so.
void KeepSessionBusFromStarting();
