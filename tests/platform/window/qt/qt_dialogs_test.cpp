// SPDX-License-Identifier: MIT
// The dialogs and the menu bar in Qt, on Qt's offscreen platform with a home of its own. The
// open dialog takes a typed name whether or not the file exists, starts in the folder asked for
// or else the current one (never where an earlier dialog was left), and writes nothing; the
// frames of the message box and of template dialogs follow their styles; a popup disabled
// without greying cannot open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/resources.h"
#include "platform/window/start.h"
#include "platform/window/window.h"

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

// What the frame of the first dialog shown offers, and whether it is wide enough for `title`.
struct Frame {
  bool shown = false, caption = false, close = false, minimise = false, maximise = false;
  bool whole_title = false;
  QString title;
};

// Without Qt::CustomizeWindowHint, Qt leaves the frame's buttons to the window manager, which
// gives a dialog minimise and maximise as well.
Frame FrameOfDialogShown(const std::function<void()>& run, const QString& title) {
  Frame frame;
  QTimer::singleShot(0, [&frame, title] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      Qt::WindowFlags flags = dialog->windowFlags();
      bool as_asked = flags.testFlag(Qt::CustomizeWindowHint);
      frame.shown = true;
      frame.title = dialog->windowTitle();
      frame.caption = !as_asked || flags.testFlag(Qt::WindowTitleHint);
      frame.close = !as_asked || flags.testFlag(Qt::WindowCloseButtonHint);
      frame.minimise = !as_asked || flags.testFlag(Qt::WindowMinimizeButtonHint);
      frame.maximise = !as_asked || flags.testFlag(Qt::WindowMaximizeButtonHint);
      // The title in the caption's font, with room beside it for the close button.
      QFontMetrics caption(QApplication::font("QMdiSubWindowTitleBar"));
      frame.whole_title =
          dialog->width() >= caption.horizontalAdvance(title) + 3 * caption.height();
      dialog->reject();
    }
  });
  run();
  return frame;
}

BOOL EndsAtAnyButton(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_COMMAND) EndDialog(dialog, IDCANCEL);
  return message == WM_INITDIALOG || message == WM_COMMAND;
}

// A message box has a caption with a close button and no other, and shows its whole title even
// when its text is short; a template dialog without WS_CAPTION (the About box) has no caption.
TEST(DialogFrames, FollowTheirStyle) {
  const QString long_title = QStringLiteral(
      "Kestrix 1.1 - a title much longer than the text of the box, and than its least width");
  Frame box = FrameOfDialogShown(
      [] {
        MessageBox(
            nullptr, "x",
            "Kestrix 1.1 - a title much longer than the text of the box, and than its least width",
            MB_OK);
      },
      long_title);
  ASSERT_TRUE(box.shown);
  EXPECT_TRUE(box.caption);
  EXPECT_TRUE(box.close);
  EXPECT_FALSE(box.minimise);
  EXPECT_FALSE(box.maximise);
  EXPECT_TRUE(box.whole_title) << "the box is narrower than its title";

  static const DialogControl controls[] = {{CONTROL_DEFAULT_BUTTON, IDOK, "OK", 10, 10, 30, 14}};
  static const DialogResource dialogs[] = {
      {"ABOUT", WS_POPUP | WS_DLGFRAME, 12, 17, 169, 93, controls, "About Kestrix"}};
  static const Instance instance{{}, dialogs};
  Frame about = FrameOfDialogShown([] { DialogBox(&instance, "ABOUT", nullptr, EndsAtAnyButton); },
                                   QString());
  ASSERT_TRUE(about.shown);
  EXPECT_FALSE(about.caption);
  // Its text, for a window manager that titles every window (sway, KWin), not the program's name.
  EXPECT_EQ(about.title.toStdString(), "About Kestrix");
  EXPECT_FALSE(about.minimise);
  EXPECT_FALSE(about.maximise);
}

// A text longer than its place in the template (lines in a taller font, or more of them) pushes
// the button below it down and the dialog grows: the button never covers its last line.
TEST(DialogFrames, GrowWithTheirText) {
  static const std::string lines = [] {
    std::string text;
    for (int line = 1; line <= 30; ++line) text += "line " + std::to_string(line) + "\n";
    return text;
  }();
  static const DialogControl controls[] = {
      {CONTROL_TEXT, -1, lines.c_str(), 8, 8, 60, 8 * 10},
      {CONTROL_DEFAULT_BUTTON, IDOK, "OK", 20, 8 + 8 * 10 + 8, 32, 14}};
  static const DialogResource dialogs[] = {
      {"KEYS", WS_POPUP | WS_DLGFRAME, 12, 17, 76, 8 * 10 + 38, controls}};
  static const Instance instance{{}, dialogs};
  QRect text, button, dialog;
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* shown = qobject_cast<QDialog*>(widget);
      if (shown == nullptr || !shown->isVisible()) continue;
      dialog = QRect(QPoint(0, 0), shown->size());
      if (auto* label = shown->findChild<QLabel*>()) text = label->geometry();
      if (auto* ok = shown->findChild<QPushButton*>()) button = ok->geometry();
      shown->reject();
    }
  });
  DialogBox(&instance, "KEYS", nullptr, EndsAtAnyButton);
  ASSERT_FALSE(text.isNull());
  ASSERT_FALSE(button.isNull());
  EXPECT_GE(text.height(),
            30 * QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).height() - 1);
  EXPECT_GT(button.top(), text.bottom()) << "the button covers the text";
  EXPECT_TRUE(dialog.contains(button)) << "the button is cut off";
}

// The bar's action for the popup named `text` in the window's Qt menu bar.
QAction* BarAction(const QString& text) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* bar = widget->findChild<QMenuBar*>())
      for (QAction* action : bar->actions())
        if (action->text() == text) return action;
  return nullptr;
}

// A popup disabled without greying (as File and Display are during a decode) looks as usual in
// the bar but cannot open; greyed, it is drawn grey; enabled again, it opens.
TEST(MenuBar, ADisabledPopupKeepsItsLookAndCannotOpen) {
  static const MenuTemplateItem items[] = {{MF_POPUP, 0, "&File", nullptr},
                                           {MF_END, 100, "E&xit", nullptr},
                                           {MF_POPUP | MF_END, 0, "&Help", nullptr},
                                           {MF_END, 101, "&About", nullptr}};
  static const MenuResource menus[] = {{"MENU", items}};
  static const Instance instance{menus, {}};
  WNDCLASS window_class{};
  window_class.lpfnWndProc = DefWindowProc;
  window_class.lpszClassName = "menus";
  window_class.lpszMenuName = "MENU";
  window_class.hInstance = &instance;
  RegisterClass(&window_class);
  HWND window = CreateWindowEx(0, "menus", "menus", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                               nullptr, &instance, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  QAction* file = BarAction(QStringLiteral("&File"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->isEnabled());
  EXPECT_NE(file->menu<QMenu*>(), nullptr);

  EnableMenuItem(GetMenu(window), 0, MF_BYPOSITION | MF_DISABLED);
  EXPECT_TRUE(file->isEnabled()) << "a disabled popup is drawn grey";
  EXPECT_EQ(file->menu<QMenu*>(), nullptr) << "a disabled popup can open";
  EnableMenuItem(GetMenu(window), 0, MF_BYPOSITION | MF_GRAYED);
  EXPECT_FALSE(file->isEnabled());
  EnableMenuItem(GetMenu(window), 0, MF_BYPOSITION | MF_ENABLED);
  EXPECT_TRUE(file->isEnabled());
  EXPECT_NE(file->menu<QMenu*>(), nullptr);
  DestroyWindow(window);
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
