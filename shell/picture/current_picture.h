// SPDX-License-Identifier: MIT
// The current picture: its file, opened, decoded off the window's thread (picture_source.h),
// shown, stepped from through its folder (folder_listing.h) and freed; and the additions told
// when a picture comes to be shown, or fails to.
//
// While a decode runs the window serves everything; File, Display and the system menu's Close
// are disabled, a file dropped or stepped to waits for the decode's end (the last one wins), a
// close or a stop (Ctrl+., Pause) ends the decode at once: the decode is told to stop and left to
// end on its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/win_types.h"
#include "shell/picture/picture_source.h"

// The window is made: no picture yet, no decode, no folder. The window ends: everything under way
// is told to stop and left.
void StartCurrentPicture();
void EndCurrentPicture();

// CMD_REDRAW: decodes the current file (shell.path) with the options of now, and shows it.
void RedrawPicture(HWND window);
// A decode for the current file runs.
bool Decoding();
// WM_PICTURE_PROGRESS, WM_PICTURE_MADE and WM_FOLDER_LISTED.
void PictureProgressed(HWND window, WPARAM job, LPARAM rows);
void PictureMadeByJob(HWND window, WPARAM job);
void FolderListedByJob(HWND window, WPARAM listing);

// Shows the file as a dropped one is shown: now, or when the decode under way ends.
void OpenFile(HWND window, const std::string& file);
// Opens the picture `step` places after (negative: before) the current file in its folder,
// wrapping around at its ends, or not (false when there is none to go to). While the folder is
// still being listed, the step is taken once it is (and counts as taken).
bool StepThroughFolder(HWND window, int step, bool wrap = true);
// The direction of the last step (1 after an open or a drop), which the read-ahead follows.
void SetStepDirection(int step);

// Ctrl+. and Pause: the decode under way stops at once, the window left as a failed decode
// leaves it.
void StopDecode(HWND window);
// The window is asked to close while a decode runs: the decode is told to stop and left, and
// nothing more is shown.
void CloseDuringDecode();

// The shown picture is new (decoded, or turned): its scale, and the window fitted to it or the
// screen showing it.
void ShowNewPicture(HWND window);
// Frees the shown picture; the window shows its background.
void FreeShownPicture(HWND window);
// The current file has gone (to the trash): out of its folder's listing; the next picture of the
// folder is shown, or none.
void CurrentFileGone(HWND window);

// The size that the options choose.
uint8_t SizeModeNow();

// The additions that follow the picture: each is told, after every decode, that a picture is
// shown or has failed, and after every turn. At most a few.
using PictureListener = void (*)(HWND window);
void ListenToPictures(PictureListener listener);
void TellPictureChanged(HWND window);
// The menus follow the decode: told when one begins and when it ends.
using DecodeStateListener = void (*)(bool decoding);
void ListenToDecodeState(DecodeStateListener listener);
// What shows a new picture itself, when it asks to (a zoom's full-size decode): true when it
// did; else the picture is shown as new (ShowNewPicture).
using PictureShower = bool (*)(HWND window);
void ShowPicturesWith(PictureShower shower);

// The request for `path` in true colour at `size_mode` with the options and the window of now:
// with Auto and Fit to window, half size where that is enough for the fit.
PictureRequest TrueColourRequestFor(HWND window, const std::string& path, uint8_t size_mode);
