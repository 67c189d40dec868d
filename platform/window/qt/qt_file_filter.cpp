// SPDX-License-Identifier: MIT
// Translating an OPENFILENAME filter into Qt's name filters.
#include "platform/window/qt/qt_backend.h"

QStringList QtNameFilters(const char* filter) {
  QStringList filters;
  if (filter == nullptr) return filters;
  while (*filter != '\0') {
    QString text = QString::fromUtf8(filter);
    filter += qstrlen(filter) + 1;
    if (*filter == '\0') break;
    QStringList patterns;
    for (const QString& pattern : QString::fromUtf8(filter).split(';', Qt::SkipEmptyParts)) {
      for (const QString& variant : {pattern.toLower(), pattern.toUpper()})
        if (!patterns.contains(variant)) patterns << variant;
    }
    filter += qstrlen(filter) + 1;
    // The dialog hides the last bracket, which holds the patterns, and shows the text whole.
    filters << text + " (" + patterns.join(' ') + ")";
  }
  return filters;
}
