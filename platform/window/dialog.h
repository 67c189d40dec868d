// SPDX-License-Identifier: MIT
// Modal dialogs: message boxes, dialog boxes from templates and the file-open dialog.
#pragma once

#include <span>

#include "platform/window/win_types.h"

// Message box styles and results; dialog button ids.
enum : UINT { MB_OK = 0x0, MB_ICONSTOP = 0x10 };
enum : int { IDOK = 1, IDCANCEL = 2 };

int MessageBox(HWND owner, const char* text, const char* title, UINT style);
// A message box with buttons of these names, the first the default: the index of the one
// pressed, or -1 when the box was closed without one (Escape, its close button).
int ChoiceBox(HWND owner, const char* text, const char* title,
              std::span<const char* const> buttons);
// Runs the dialog of the named template until its procedure calls EndDialog; returns the
// result passed to EndDialog, or -1 if the template does not exist.
intptr_t DialogBox(HINSTANCE instance, const char* template_name, HWND owner,
                   DialogProcedure procedure);
BOOL EndDialog(HWND dialog, intptr_t result);
DialogProcedure MakeProcInstance(DialogProcedure procedure, HINSTANCE instance);

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  const char* lpstrFilter;  // pairs of a text and a pattern list ("*.jpg;*.jpeg"), ending "\0\0"
  char* lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  char* lpstrFile;  // the chosen path, on TRUE
  DWORD nMaxFile;   // size of lpstrFile
  char* lpstrFileTitle;
  DWORD nMaxFileTitle;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  const char* lpstrDefExt;
};

// The platform's dialog for choosing an existing file; TRUE with the full path in lpstrFile,
// FALSE when cancelled or when the path does not fit into nMaxFile bytes.
BOOL GetOpenFileName(OPENFILENAME* request);
