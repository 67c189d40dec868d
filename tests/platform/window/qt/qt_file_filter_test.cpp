// SPDX-License-Identifier: MIT
// The open dialog's filter in Qt: the text shown stays as given, and the patterns find JPEG
// files whatever the case of their extension.
#include <gtest/gtest.h>

#include "platform/window/qt/qt_backend.h"

namespace {

TEST(QtNameFilters, KeepTheTextAndFindBothCases) {
  EXPECT_EQ(QtNameFilters("JPEG (*.jpg)\0*.jpg;*.jpeg\0"),
            QStringList{"JPEG (*.jpg) (*.jpg *.JPG *.jpeg *.JPEG)"});
}

TEST(QtNameFilters, OneFilterPerPair) {
  EXPECT_EQ(QtNameFilters("Pictures\0*.JPG\0All files\0*\0"),
            (QStringList{"Pictures (*.jpg *.JPG)", "All files (*)"}));
}

TEST(QtNameFilters, NoFilterGivesNone) {
  EXPECT_TRUE(QtNameFilters(nullptr).isEmpty());
  EXPECT_TRUE(QtNameFilters("Text without patterns\0").isEmpty());
}

}  // namespace
