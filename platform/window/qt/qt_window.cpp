// SPDX-License-Identifier: MIT
// The widgets of a top-level window, and the backend calls that keep them in step with the
// window layer.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include "platform/window/backend.h"
#include "platform/window/paint.h"
#include "platform/window/qt/qt_backend.h"
#include "platform/window/qt/qt_window_manager.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/user_input.h"

namespace {

TopLevelWidget* main_top_level = nullptr;

std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return files;
}

// How long a first showing waits for the window to be mapped: where a window manager runs, as
// long as a busy or slow one may take to map and frame it; without one, a moment (the window
// is mapped at once).
constexpr int MANAGED_MAP_TIMEOUT_MS = 15000;
constexpr int MAP_TIMEOUT_MS = 2000;
// How long full screen waits for a window manager to cover the screen with the window.
constexpr int FULL_SCREEN_TIMEOUT_MS = 500;

// Ends a local event loop when its window is exposed.
class ExposeWatcher : public QObject {
 public:
  ExposeWatcher(QWindow* window, QEventLoop* loop) : window_(window), loop_(loop) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Expose && window_->isExposed()) loop_->quit();
    return QObject::eventFilter(object, event);
  }

 private:
  QWindow* window_;
  QEventLoop* loop_;
};

// As the platform's ShowWindow does, the first showing returns once the window is on the
// screen: mapped, framed by the window manager and its frame known, so that the first picture's
// fit reckons with the real frame, however long a busy window manager takes. A window manager
// that never maps it costs the time-out.
void WaitUntilExposed(QWindow* window) {
  if (window == nullptr || window->isExposed()) return;
  QEventLoop loop;
  ExposeWatcher watcher(window, &loop);
  window->installEventFilter(&watcher);
  QTimer::singleShot(WindowManagerRunning() ? MANAGED_MAP_TIMEOUT_MS : MAP_TIMEOUT_MS, &loop,
                     &QEventLoop::quit);
  loop.exec();
  window->removeEventFilter(&watcher);
}

// The logical size asked of the screen inside a top-level window's frame: its inner size, at
// least 1 x 1.
QSize InnerSizeAsked(const Window* record) {
  return QSize(ToLogicalSize(std::max(record->inner_width, 1)),
               ToLogicalSize(std::max(record->inner_height, 1)));
}

// The frame's place that the window layer asks for, in logical pixels.
QPoint FramePlaceAsked(const Window* record) {
  return QPoint(ToLogicalPlace(record->rect.left), ToLogicalPlace(record->rect.top));
}

// Whether the program may place its windows: not on Wayland, where the compositor does.
bool ProgramPlacesWindows() {
  return !QGuiApplication::platformName().startsWith("wayland");
}

// The size in the screen's pixels that a logical size inside the frame stands for. At a
// fractional scale a logical size scaled back may be a pixel more than the screen's size it came
// from, so each side that is the logical size of one the window layer knows (a size asked for,
// or the one it has) is that size exactly: an answer to a request, or a change of the other side
// only (the window manager's own height, say), keeps the width it was.
QSize ScreenSizeOf(const Window* record, QSize logical) {
  int width = ToScreen(logical.width()), height = ToScreen(logical.height());
  if (record == nullptr) return QSize(width, height);
  auto take_known = [&](int known_width, int known_height) {
    if (ToLogicalSize(std::max(known_width, 1)) == logical.width()) width = known_width;
    if (ToLogicalSize(std::max(known_height, 1)) == logical.height()) height = known_height;
  };
  for (auto [known_width, known_height] : record->asked_sizes)
    take_known(known_width, known_height);
  take_known(record->inner_width, record->inner_height);
  return QSize(width, height);
}

bool AcceptsFiles(HWND window) {
  const Window* record = FindWindowRecord(window);
  return record != nullptr && record->accepts_files && record->enabled;
}

}  // namespace

ClientWidget::ClientWidget(HWND window, QWidget* parent) : QWidget(parent), window(window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The surface is in the screen's pixels and is drawn one to one, whatever the desktop's scale.
  qreal scale = ScreenScale();
  painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
  QRect exposed = ScreenCovering(event->rect());
  const Window* record = FindWindowRecord(window);
  QRegion uncovered(exposed);
  if (record != nullptr && record->surface.width > 0 && record->surface.height > 0) {
    const Surface& surface = record->surface;
    QImage image(reinterpret_cast<const uchar*>(surface.pixels.data()), surface.width,
                 surface.height, surface.width * 4, QImage::Format_RGB32);
    QRect drawn = exposed & image.rect();
    painter.drawImage(drawn.topLeft(), image, drawn);
    uncovered -= image.rect();
  }
  QColor background =
      QColor::fromRgb(record != nullptr ? BackgroundPixel(record) : GetSysColor(COLOR_WINDOW));
  for (const QRect& rect : uncovered) painter.fillRect(rect, background);
}

// The left button drags; the cursor closes its hand meanwhile. The side buttons go as they are.
void ClientWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
    QPoint at = ToScreen(event->position());
    UserPressedSideButton(window, event->button() == Qt::ForwardButton, at.x(), at.y(),
                          ModifiersOf(event->modifiers()));
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  dragging_cursor_ = cursor();
  setCursor(Qt::ClosedHandCursor);
  QPoint at = ToScreen(event->position());
  UserPressedMouse(window, at.x(), at.y(), MK_LBUTTON | ModifiersOf(event->modifiers()));
}

// Qt gives the second press of a double click here instead of to mousePressEvent.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  QPoint at = ToScreen(event->position());
  UserDoubleClicked(window, at.x(), at.y(), MK_LBUTTON | ModifiersOf(event->modifiers()));
}

void ClientWidget::mouseMoveEvent(QMouseEvent* event) {
  UINT keys = ModifiersOf(event->modifiers());
  if (event->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  QPoint at = ToScreen(event->position());
  UserMovedMouse(window, at.x(), at.y(), keys);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setCursor(dragging_cursor_);
  QPoint at = ToScreen(event->position());
  UserReleasedMouse(window, at.x(), at.y(), ModifiersOf(event->modifiers()));
}

ScrollBarWidget::ScrollBarWidget(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void ScrollBarWidget::wheelEvent(QWheelEvent* event) {
  event->ignore();
}

TopLevelWidget::TopLevelWidget(HWND window) : window(window) {
  client = new ClientWidget(window, this);
  bars[SB_HORZ] = new ScrollBarWidget(Qt::Horizontal, this);
  bars[SB_VERT] = new ScrollBarWidget(Qt::Vertical, this);
  for (int bar : {SB_HORZ, SB_VERT}) {
    connect(bars[bar], &QAbstractSlider::actionTriggered, this,
            [this, bar](int action) { ScrollAction(bar, action); });
    connect(bars[bar], &QAbstractSlider::sliderReleased, this, [this, bar] {
      UserScrolled(this->window, bar, SB_THUMBPOSITION, bars[bar]->sliderPosition());
      UserScrolled(this->window, bar, SB_ENDSCROLL, 0);
    });
  }
  setAcceptDrops(true);
}

bool TopLevelWidget::Place(bool move) {
  const Window* record = FindWindowRecord(window);
  // In full screen the window manager places the window.
  if (record == nullptr || isMinimized() || record->full_screen) return false;
  // A window manager that decides the size keeps it: the window layer takes the size it has.
  if (manager_sizes_) {
    QSize kept = ScreenSizeOf(record, size());
    WindowManagerResized(window, kept.width(), kept.height());
    return false;
  }
  QSize inner = InnerSizeAsked(record);
  QPoint frame_position = FramePlaceAsked(record);
  bool resized = size() != inner;
  bool grows = inner.width() > width() || inner.height() > height();
  placing_ = true;
  if (grows && isVisible() && !placed_for_picture_ && !ProgramPlacesWindows()) {
    placed_for_picture_ = true;
    hide();
    resize(inner);
    show();
    client->setFocus();
    placing_ = false;
    return true;
  }
  resize(inner);
  // The position is asked for as the frame's, last: Qt then asks the window manager to put the
  // frame there (north-west gravity) whether or not it knows the frame yet.
  if (move) windowHandle()->setFramePosition(frame_position);
  placing_ = false;
  return resized && isVisible();
}

void TopLevelWidget::FirstShown(QSize asked) {
  if (isMaximized() || isFullScreen() || isMinimized()) return;
  // A size that a fractional scale rounds (a logical pixel either way) is the one asked.
  manager_sizes_ = std::abs(width() - asked.width()) > 2 || std::abs(height() - asked.height()) > 2;
}

void TopLevelWidget::Layout() {
  const Window* record = FindWindowRecord(window);
  if (record == nullptr) return;
  // The window layer's sizes are the screen's pixels; the widgets are placed in logical ones.
  int top = 0;
  if (menu_bar != nullptr) {
    if (!record->full_screen) top = MenuBarHeight();
    menu_bar->setGeometry(0, 0, std::max(ToLogicalSize(record->inner_width), width()), top);
    menu_bar->setVisible(!record->full_screen);
  }
  int client_width = ToLogicalSize(record->client_width);
  int client_height = ToLogicalSize(record->client_height);
  client->setGeometry(0, top, client_width, client_height);
  bool vertical = record->bars[SB_VERT].visible && !record->full_screen;
  bool horizontal = record->bars[SB_HORZ].visible && !record->full_screen;
  int bar_extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (vertical)
    bars[SB_VERT]->setGeometry(ToLogicalPlace(record->client_width), top, bar_extent,
                               client_height);
  if (horizontal)
    bars[SB_HORZ]->setGeometry(0, top + ToLogicalPlace(record->client_height), client_width,
                               bar_extent);
  bars[SB_VERT]->setVisible(vertical);
  bars[SB_HORZ]->setVisible(horizontal);
}

void TopLevelWidget::SyncScrollBar(int bar) {
  const Window* record = FindWindowRecord(window);
  if (record == nullptr) return;
  const ScrollBarState& state = record->bars[bar];
  QScrollBar* widget = bars[bar];
  QSignalBlocker blocker(widget);
  widget->setRange(state.min, state.max);
  // While the thumb is dragged it follows the mouse; the window hears of it on release.
  if (!widget->isSliderDown()) widget->setValue(state.pos);
  widget->setPageStep(std::max(bar == SB_VERT ? record->client_height : record->client_width, 1));
  widget->setSingleStep(8);
}

void TopLevelWidget::ScrollAction(int bar, int action) {
  WPARAM code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      code = SB_LINEDOWN;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      code = SB_LINEUP;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      code = SB_PAGEDOWN;
      break;
    case QAbstractSlider::SliderPageStepSub:
      code = SB_PAGEUP;
      break;
    case QAbstractSlider::SliderToMinimum:
      code = SB_TOP;
      break;
    case QAbstractSlider::SliderToMaximum:
      code = SB_BOTTOM;
      break;
    case QAbstractSlider::SliderMove:
      if (bars[bar]->isSliderDown()) {
        UserScrolled(window, bar, SB_THUMBTRACK, bars[bar]->sliderPosition());
        return;
      }
      code = SB_ENDSCROLL;  // "Scroll here" from the bar's menu: nothing the window moves for
      break;
    default:
      return;
  }
  // The window moves the bar itself when it has scrolled.
  if (const Window* record = FindWindowRecord(window))
    bars[bar]->setSliderPosition(record->bars[bar].pos);
  UserScrolled(window, bar, code, 0);
}

void TopLevelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!placing_ && !isMinimized()) {
    QSize reported = ScreenSizeOf(FindWindowRecord(window), event->size());
    WindowManagerResized(window, reported.width(), reported.height());
  }
  Layout();
}

void TopLevelWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!placing_ && !isMinimized())
    UserMovedWindow(window, ToScreen(frameGeometry().x()), ToScreen(frameGeometry().y()));
}

void TopLevelWidget::closeEvent(QCloseEvent* event) {
  // The window procedure closes the window, through the system menu's Close.
  event->ignore();
  UserAskedToClose(window);
}

void TopLevelWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    UserMaximised(window, isMaximized());
    UserMinimised(window, isMinimized());
  }
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) UserFocusedWindow(window);
}

void TopLevelWidget::keyPressEvent(QKeyEvent* event) {
  UINT key = VirtualKeyOf(event->key());
  if (key == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  UserPressedKey(window, key, ModifiersOf(event->modifiers()));
}

void TopLevelWidget::wheelEvent(QWheelEvent* event) {
  QPoint delta = event->angleDelta();
  UINT modifiers = ModifiersOf(event->modifiers());
  QPoint at = ToScreen(client->mapFromGlobal(event->globalPosition()));
  if (delta.y() != 0) UserTurnedWheelAt(window, delta.y(), modifiers, false, at.x(), at.y());
  // Qt counts a sideways turn to the left as positive; the window layer counts right.
  if (delta.x() != 0) UserTurnedWheelAt(window, -delta.x(), modifiers, true, at.x(), at.y());
  event->accept();
}

void TopLevelWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsFiles(window) && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TopLevelWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsFiles(window) && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TopLevelWidget::dropEvent(QDropEvent* event) {
  if (UserDroppedFiles(window, LocalFiles(event->mimeData()))) event->acceptProposedAction();
}

// Each exposure of the window draws its client area again. A Wayland compositor may drop what was
// drawn while a change of state (leaving full screen) was not yet configured, and then expose the
// window without asking for anything to be drawn: the picture would stay blank.
bool TopLevelWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
    client->update();
  return QWidget::eventFilter(watched, event);
}

TopLevelWidget* TopLevelOf(HWND window) {
  const Window* record = FindWindowRecord(window);
  if (record == nullptr || record->dialog != nullptr) return nullptr;
  return static_cast<TopLevelWidget*>(record->backend);
}

QWidget* OwnerWidget(HWND owner) {
  const Window* record = FindWindowRecord(owner);
  return record ? static_cast<QWidget*>(record->backend) : nullptr;
}

TopLevelWidget* MainTopLevel() {
  return main_top_level;
}

QIcon IconNamed(const char* name) {
  QString icon = QString::fromUtf8(name);
  return QIcon::fromTheme(icon, QIcon(":/icons/" + icon + ".png"));
}

Qt::CursorShape CursorShapeNamed(const char* name) {
  return std::string(name) == "hand" ? Qt::OpenHandCursor : Qt::ArrowCursor;
}

void BackendWindowCreated(HWND window) {
  if (window->dialog != nullptr) return;
  auto* top = new TopLevelWidget(window);
  window->backend = top;
  if (main_top_level == nullptr) main_top_level = top;
  top->setWindowTitle(QString::fromUtf8(window->text.c_str()));
  if (window->icon != nullptr) top->setWindowIcon(IconNamed(IconName(window->icon)));
  if (window->cursor != nullptr)
    top->client->setCursor(CursorShapeNamed(CursorName(window->cursor)));
  if (window->menu != nullptr) BuildMenuBar(top);
  // The position is the frame's, for the window manager to put the frame there (north-west
  // gravity) rather than the client area, which would leave the frame above or left of it. Qt
  // takes it so when the native window's position is set as its frame position last of all
  // before it is first shown, with the widget's own geometry the same.
  QPoint position = FramePlaceAsked(window);
  QSize inner = InnerSizeAsked(window);
  top->winId();
  top->windowHandle()->installEventFilter(top);
  top->move(position);
  top->resize(inner);
  top->windowHandle()->resize(inner);
  top->windowHandle()->setFramePosition(position);
  top->Layout();
}

void BackendWindowDestroyed(HWND window) {
  auto* widget = static_cast<QWidget*>(window->backend);
  window->backend = nullptr;
  if (widget == main_top_level) main_top_level = nullptr;
  delete widget;
  if (window->dialog != nullptr) GiveKeyboardBack(OwnerWidget(window->owner));
}

void GiveKeyboardBack(QWidget* owner) {
  if (auto* top = dynamic_cast<TopLevelWidget*>(owner)) {
    top->activateWindow();
    top->client->setFocus();
  }
}

bool BackendPlaceWindow(HWND window) {
  TopLevelWidget* top = TopLevelOf(window);
  return top != nullptr && top->Place();
}

bool BackendResizeWindow(HWND window) {
  TopLevelWidget* top = TopLevelOf(window);
  return top != nullptr && top->Place(false);
}

void BackendGeometryChanged(HWND window) {
  if (TopLevelWidget* top = TopLevelOf(window)) top->Layout();
}

bool BackendShowWindow(HWND window, int show_command) {
  TopLevelWidget* top = TopLevelOf(window);
  if (top == nullptr) return false;
  // The first showing maps the window, which a window manager answers with its size.
  bool mapped = show_command != SW_HIDE && !top->isVisible() &&
                !top->testAttribute(Qt::WA_WState_ExplicitShowHide);
  QSize asked = top->size();
  switch (show_command) {
    case SW_HIDE:
      top->hide();
      break;
    case SW_SHOWMINIMIZED:
      top->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      top->showMaximized();
      break;
    default:
      top->showNormal();
      top->client->setFocus();
      break;
  }
  if (mapped) {
    WaitUntilExposed(top->windowHandle());
    top->FirstShown(asked);
  }
  return mapped;
}

bool BackendFullScreenChanged(HWND window) {
  TopLevelWidget* top = TopLevelOf(window);
  if (top == nullptr) return false;
  bool asked = false;
  if (window->full_screen) {
    top->maximised_before_full_screen = top->isMaximized();
    top->showFullScreen();
    // Without a window manager to honour the request, the window covers the screen itself. (A
    // window manager that is only slow answers in its own time: covering the screen behind its
    // back would leave a window that fills the screen without being in full screen.)
    if (!WindowManagerRunning())
      QTimer::singleShot(FULL_SCREEN_TIMEOUT_MS, top, [top] {
        QRect screen = top->screen()->geometry();
        if (top->window->full_screen && top->geometry() != screen) top->setGeometry(screen);
      });
  } else if (top->maximised_before_full_screen || window->zoomed) {
    top->showMaximized();
  } else {
    top->showNormal();
    asked = top->Place();
  }
  top->Layout();
  top->client->setFocus();
  return asked;
}

void BackendTextChanged(HWND window) {
  if (auto* widget = static_cast<QWidget*>(window->backend))
    widget->setWindowTitle(QString::fromUtf8(window->text.c_str()));
}

void BackendScrollBarChanged(HWND window, int bar) {
  if (TopLevelWidget* top = TopLevelOf(window)) top->SyncScrollBar(bar);
}

void BackendSurfaceChanged(HWND window, const RECT& rect) {
  if (TopLevelWidget* top = TopLevelOf(window))
    top->client->update(ToLogicalCovering(
        QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)));
}

int BackendDrawText(HWND window, const char* text, RECT* rect, const RECT& clip, DWORD colour,
                    UINT format) {
  QString line = QString::fromUtf8(text);
  int flags = (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
  flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
  if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  // The surface is in the screen's pixels and the text is laid out in logical ones, so that it
  // follows the desktop's scale as the menus do.
  qreal scale = ScreenScale();
  QRectF box(rect->left / scale, rect->top / scale, (rect->right - rect->left) / scale,
             (rect->bottom - rect->top) / scale);
  QFontMetrics metrics(QApplication::font());
  if (format & DT_CALCRECT) {
    QRect needed = metrics.boundingRect(box.toAlignedRect(), flags, line);
    rect->right = rect->left + ToScreen(needed.width());
    rect->bottom = rect->top + ToScreen(needed.height());
    return ToScreen(needed.height());
  }
  Window* record = FindWindowRecord(window);
  if (record == nullptr || record->surface.width == 0 || record->surface.height == 0) return 0;
  Surface& surface = record->surface;
  // The surface's pixels are 0xFFRRGGBB rows, as a QImage of RGB32 lays them out.
  QImage image(reinterpret_cast<uchar*>(surface.pixels.data()), surface.width, surface.height,
               surface.width * 4, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
  painter.scale(scale, scale);
  painter.setFont(QApplication::font());
  painter.setPen(QColor::fromRgb(colour));
  QRectF drawn;
  painter.drawText(box, flags, line, &drawn);
  return ToScreen(drawn.height());
}
