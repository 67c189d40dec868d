// SPDX-License-Identifier: MIT
// The true-colour view's read-ahead: once a picture is shown, the next picture of its folder in
// the direction of the last step is decoded on a thread of its own at the lowest priority, with
// the options of now, so that a step onto it shows it at once. At most one picture is read
// ahead; a decode of anything else drops it first, so that no two decodes ever run at once.
//
// KESTRIX_READ_AHEAD=0 in the environment turns the read-ahead off (for measuring without it).
#pragma once

#include <string>

#include "platform/window/win_types.h"
#include "shell/true_colour_view.h"
#include "truecolour/true_colour.h"

// Reads `request` ahead, dropping what was read ahead before.
void StartReadAhead(const TrueColourRequest& request);

// The picture read ahead for `request` into `*picture`, when there is one: a read-ahead still
// under way is waited for while the window is served as a decode in the window serves it, and a
// stop asked meanwhile (platform/core/progress.h) ends it as stopped. False, with anything read
// ahead dropped, for another file or other options, a file changed on disk since the read-ahead
// began, or a read-ahead that gave no picture (the caller's own decode then tells why).
bool TakeReadAhead(HWND window, const TrueColourRequest& request, TrueColourPicture* picture);

// Ends a read-ahead under way and frees what it made.
void DropReadAhead();

// What is read ahead now: its file (empty for none) and whether its decode has finished.
struct ReadAheadState {
  std::string path;
  bool finished = false;
};
ReadAheadState ReadAheadNow();
