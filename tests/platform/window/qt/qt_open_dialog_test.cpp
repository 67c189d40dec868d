// SPDX-License-Identifier: MIT
// The open dialog in Qt, on Qt's offscreen platform with a home of its own: it takes a typed name
// whether or not the file exists, starts in the folder asked for or else the current one (never
// where an earlier dialog was left), and writes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/dialog.h"
#include "platform/window/start.h"

namespace {

std::string home;

// The names of every file and folder under the home.
std::vector<std::string> FilesUnderHome() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
    files.push_back(entry.path().string());
  return files;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + " ";
  return list;
}

// Runs the open dialog with `act` done to it once it shows; should it still run after that (a
// box of Qt's own in the way), everything is closed, so that the test fails instead of hanging.
BOOL OpenWith(OPENFILENAME* request, const std::function<void(QFileDialog*)>& act) {
  QTimer::singleShot(0, [act] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
        act(dialog);
    QTimer::singleShot(500, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) box->reject();
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
          dialog->reject();
      }
    });
  });
  return BackendGetOpenFileName(request);
}

OPENFILENAME Request(char* file, DWORD size, const char* folder) {
  OPENFILENAME request{};
  request.lStructSize = sizeof request;
  request.lpstrFilter = "JPEG (*.jpg)\0*.jpg\0";
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = size;
  request.lpstrInitialDir = folder;
  return request;
}

TEST(OpenDialog, TakesATypedNameOfAFileThatDoesNotExist) {
  char file[4096] = {};
  OPENFILENAME request = Request(file, sizeof file, home.c_str());
  const std::string missing = home + "/pictures/missing.jpg";
  std::filesystem::create_directories(home + "/pictures");
  BOOL chosen = OpenWith(&request, [&missing](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(missing));
    QMetaObject::invokeMethod(dialog, "accept");  // as the Open button does
  });
  ASSERT_TRUE(chosen) << "the dialog refused a name that does not exist";
  EXPECT_EQ(std::string(file), missing);
}

TEST(OpenDialog, StartsInTheFolderAskedForOrTheCurrentOneAndWritesNothing) {
  const std::string asked = home + "/asked", elsewhere = home + "/elsewhere";
  std::filesystem::create_directories(asked);
  std::filesystem::create_directories(elsewhere);
  char file[4096] = {};
  QString started;
  // Moved elsewhere and cancelled: the next dialog does not start there.
  OPENFILENAME request = Request(file, sizeof file, asked.c_str());
  EXPECT_FALSE(OpenWith(&request, [&](QFileDialog* dialog) {
    started = dialog->directory().absolutePath();
    dialog->setDirectory(QString::fromStdString(elsewhere));
    dialog->reject();
  }));
  EXPECT_EQ(started.toStdString(), asked);
  request = Request(file, sizeof file, nullptr);
  EXPECT_FALSE(OpenWith(&request, [&](QFileDialog* dialog) {
    started = dialog->directory().absolutePath();
    dialog->reject();
  }));
  EXPECT_EQ(started.toStdString(), std::filesystem::current_path().string());
  // Qt's dialog would keep its last folder and history in QtProject.conf there.
  EXPECT_FALSE(std::filesystem::exists(home + "/.config"))
      << "a dialog left settings in the home: " << Listed(FilesUnderHome());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char folder[] = "/tmp/kestrix-dialog-home-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  home = folder;
  setenv("HOME", folder, 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!StartPlatform(&argc, argv)) return 1;
  int status = RUN_ALL_TESTS();
  StopPlatform();
  std::filesystem::remove_all(home);
  return status;
}
