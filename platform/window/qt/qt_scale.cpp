// SPDX-License-Identifier: MIT
// The desktop's scale between the screen's pixels, in which the window layer reckons, and Qt's
// logical pixels. Qt itself turns a logical size into the screen's by rounding it scaled, which
// is what ToScreen does too, so that a size reported by Qt is known as the screen shows it.
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/window/qt/qt_backend.h"

qreal ScreenScale() {
  if (TopLevelWidget* top = MainTopLevel()) return top->devicePixelRatioF();
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

int ToScreen(qreal logical) {
  return qRound(logical * ScreenScale());
}

QPoint ToScreen(const QPointF& logical) {
  return QPoint(ToScreen(logical.x()), ToScreen(logical.y()));
}

QRect ToScreen(const QRect& logical) {
  return QRect(ToScreen(logical.x()), ToScreen(logical.y()), ToScreen(logical.width()),
               ToScreen(logical.height()));
}

QRect ToScreenWithin(const QRect& logical) {
  qreal scale = ScreenScale();
  int left = ToScreen(logical.x()), top = ToScreen(logical.y());
  int right = static_cast<int>(std::floor((logical.x() + logical.width()) * scale + 1e-9));
  int bottom = static_cast<int>(std::floor((logical.y() + logical.height()) * scale + 1e-9));
  return QRect(left, top, right - left, bottom - top);
}

// The smallest logical size that the screen shows at least this large. (A small allowance for
// the scale's rounding keeps an exact quotient from becoming one more.)
int ToLogicalSize(int screen) {
  return static_cast<int>(std::ceil(screen / ScreenScale() - 1e-9));
}

int ToLogicalPlace(int screen) {
  return qRound(screen / ScreenScale());
}

namespace {

// The rectangle of whole units that covers `rect` scaled by times / over.
QRect Covering(const QRect& rect, qreal times, qreal over) {
  auto scaled = [&](int value) { return value * times / over; };
  int left = static_cast<int>(std::floor(scaled(rect.left())));
  int top = static_cast<int>(std::floor(scaled(rect.top())));
  int right = static_cast<int>(std::ceil(scaled(rect.left() + rect.width())));
  int bottom = static_cast<int>(std::ceil(scaled(rect.top() + rect.height())));
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace

QRect ToLogicalCovering(const QRect& screen) {
  return Covering(screen, 1, ScreenScale());
}

QRect ScreenCovering(const QRect& logical) {
  return Covering(logical, ScreenScale(), 1);
}
