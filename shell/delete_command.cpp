// SPDX-License-Identifier: MIT
#include "shell/delete_command.h"

#include <string>

#include "platform/core/paths.h"
#include "platform/core/trash.h"
#include "platform/window/dialog.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "shell/display.h"
#include "shell/folder_pictures.h"
#include "shell/information.h"
#include "shell/picture/current_picture.h"
#include "shell/remembered_choices.h"
#include "shell/scrolling.h"
#include "shell/shell_state.h"
#include "shell/viewer_state.h"

namespace {

// Asks whether the current file should go to the trash, unless the question has been turned off,
// then moves it and lets CurrentFileGone choose what is shown next. A refusal or a failed move
// leaves the current file as it is.
constexpr char BOX_TITLE[] = "Kestrix";
constexpr const char* CONFIRM_BUTTONS[] = {"Move to trash", "Move to trash, and don't ask again",
                                           "Cancel"};
// Positions in CONFIRM_BUTTONS, so the two must keep the same order. Cancel, at 2, has no name
// here.
enum { MOVE, MOVE_AND_STOP_ASKING };

// Whether the user wants the file moved; a "don't ask again" is remembered.
bool Confirmed(HWND window, const std::string& name) {
  if (!viewer.confirm_delete) return true;
  std::string question = "Move " + name + " to the trash?";
  int choice = ChoiceBox(window, question.c_str(), BOX_TITLE, CONFIRM_BUTTONS);
  if (choice == MOVE_AND_STOP_ASKING) {
    viewer.confirm_delete = false;
    RememberChoice(CONFIRM_DELETE_KEY, false);
  }
  // Any other result counts as a refusal, so the file is moved only on one of the two explicit
  // choices.
  return choice == MOVE || choice == MOVE_AND_STOP_ASKING;
}

}  // namespace

void DeleteCommand(HWND window) {
  if (shell.path.empty() || Decoding()) return;
  // The question, the move and the error message all use this copy, so they concern the same file
  // even if shell.path changes while the box is up.
  std::string path = shell.path;
  if (!Confirmed(window, SplitPathAt(path).name)) return;
  std::string error;
  if (!MoveToTrash(path, &error)) {
    std::string message = "Can't move " + path + " to the trash: " + error + "\n";
    MessageBox(window, message.c_str(), BOX_TITLE, MB_OK);
    return;
  }
  // The next picture of the folder, from where the file stood; or none.
  CurrentFileGone(window);
}
