// SPDX-License-Identifier: MIT
// Modal dialogs: the message box, dialog boxes from templates and the file-open dialog. While
// one runs, its owner takes no input. Once the session has asked the program to end, none is
// shown: each returns as if cancelled.
#include "platform/window/backend.h"
#include "platform/window/dialog.h"
#include "platform/window/window_records.h"

namespace {

// Disables the owner for the life of a modal dialog.
struct OwnerDisabled {
  // With no record for the owner there is nothing to disable, and the destructor then does nothing
  // either.
  explicit OwnerDisabled(HWND owner) : record(FindWindowRecord(owner)), owner(owner) {
    if (record != nullptr) {
      // Dialogs may nest on one owner: the inner one saves false and puts back false, so only the
      // end of the outer one enables the owner again.
      was_enabled = record->enabled;
      record->enabled = false;
    }
  }
  ~OwnerDisabled() {
    // The owner can be destroyed while the dialog runs, so it is looked up again before its record
    // is written to.
    if (record != nullptr && FindWindowRecord(owner) != nullptr) record->enabled = was_enabled;
  }
  Window* record;
  HWND owner;
  bool was_enabled = true;
};

}  // namespace

int MessageBox(HWND owner, const char* text, const char* title, UINT style) {
  if (window_system.quit_asked) return IDOK;
  OwnerDisabled disabled(owner);
  return BackendMessageBox(owner, text ? text : "", title ? title : "", style);
}

int ChoiceBox(HWND owner, const char* text, const char* title,
              std::span<const char* const> buttons) {
  if (window_system.quit_asked) return -1;
  OwnerDisabled disabled(owner);
  return BackendChoiceBox(owner, text ? text : "", title ? title : "", buttons);
}

intptr_t DialogBox(HINSTANCE instance, const char* template_name, HWND owner,
                   DialogProcedure procedure) {
  const DialogResource* resource = FindDialogResource(instance, template_name);
  // Checked ahead of quit_asked, so a missing template gives -1 even while the program is ending.
  if (resource == nullptr || procedure == nullptr) return -1;
  if (window_system.quit_asked) return IDCANCEL;
  DialogRun run;
  auto* record = new Window;
  record->dialog_procedure = procedure;
  record->dialog = resource;
  record->dialog_run = &run;
  record->owner = owner;
  record->instance = instance;
  record->style = resource->style;
  record->rect = {resource->x, resource->y, resource->x + resource->cx, resource->y + resource->cy};
  window_system.windows.push_back(record);
  HWND dialog = record;

  // Released on return, after DestroyWindow below, so the owner takes input again only once the
  // dialog is gone.
  OwnerDisabled disabled(owner);
  BackendDialogCreated(dialog);
  SendMessage(dialog, WM_INITDIALOG, 0, 0);
  RunModalLoop(&run.ended);
  // The procedure may have destroyed the dialog itself during the loop; `record` may be used only
  // if the window is still known.
  if (FindWindowRecord(dialog) != nullptr) {
    // `run` lives in this call's frame. With the pointer cleared, an EndDialog made during the
    // destruction returns FALSE and cannot change the result.
    record->dialog_run = nullptr;
    DestroyWindow(dialog);
  }
  return run.result;
}

BOOL EndDialog(HWND dialog, intptr_t result) {
  Window* record = FindWindowRecord(dialog);
  if (record == nullptr || record->dialog_run == nullptr) return FALSE;
  // This only marks the run as ended; the window stays until the modal loop in DialogBox returns
  // and destroys it.
  record->dialog_run->ended = true;
  record->dialog_run->result = result;
  return TRUE;
}

DialogProcedure MakeProcInstance(DialogProcedure procedure, HINSTANCE) {
  return procedure;
}

BOOL GetOpenFileName(OPENFILENAME* request) {
  if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0) return FALSE;
  if (window_system.quit_asked) return FALSE;
  OwnerDisabled disabled(request->hwndOwner);
  return BackendGetOpenFileName(request);
}
