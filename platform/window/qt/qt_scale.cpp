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

// The smallest logical size that the screen shows at least this large. (A small allowance for
// the scale's rounding keeps an exact quotient from becoming one more.)
QRect ToScreenWithin(const QRect& logical) {
  qreal scale = ScreenScale();
  int left = ToScreen(logical.x()), top = ToScreen(logical.y());
  int right = static_cast<int>(std::floor((logical.x() + logical.width()) * scale + 1e-9));
  int bottom = static_cast<int>(std::floor((logical.y() + logical.height()) * scale + 1e-9));
  return QRect(left, top, right - left, bottom - top);
}

int ToLogicalSize(int screen) {
  return static_cast<int>(std::ceil(screen / ScreenScale() - 1e-9));
}

int ToLogicalPlace(int screen) {
  return qRound(screen / ScreenScale());
}

QRect ToLogicalCovering(const QRect& screen) {
  qreal scale = ScreenScale();
  int left = static_cast<int>(std::floor(screen.left() / scale));
  int top = static_cast<int>(std::floor(screen.top() / scale));
  int right = static_cast<int>(std::ceil((screen.left() + screen.width()) / scale));
  int bottom = static_cast<int>(std::ceil((screen.top() + screen.height()) / scale));
  return QRect(left, top, right - left, bottom - top);
}

QRect ScreenCovering(const QRect& logical) {
  qreal scale = ScreenScale();
  int left = static_cast<int>(std::floor(logical.left() * scale));
  int top = static_cast<int>(std::floor(logical.top() * scale));
  int right = static_cast<int>(std::ceil((logical.left() + logical.width()) * scale));
  int bottom = static_cast<int>(std::ceil((logical.top() + logical.height()) * scale));
  return QRect(left, top, right - left, bottom - top);
}
