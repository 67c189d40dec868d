// SPDX-License-Identifier: MIT
// The read-ahead: once a picture is shown, the next picture of its folder in the direction of
// the last step is decoded on a thread of its own at the lowest priority, in the same view and
// with the options of now, so that a step onto it shows it at once. At most one picture is read
// ahead; a decode of anything else drops it first.
//
// KESTRIX_READ_AHEAD=0 in the environment turns the read-ahead off (for measuring without it).
#pragma once

#include <string>

#include "decoder/decoder.h"
#include "platform/window/win_types.h"
#include "truecolour/true_colour.h"

// A picture as the viewer decodes it: the view, the file, the grey option, a SizeMode, and in
// true colour the box that Auto with Fit to window shrinks it into.
struct PictureRequest {
  bool true_colour = false;
  std::string path;
  uint8_t grey_only = 0;
  uint8_t size_mode = 0;
  FitBox fit_box;
  bool operator==(const PictureRequest& other) const {
    return true_colour == other.true_colour && path == other.path && grey_only == other.grey_only &&
           size_mode == other.size_mode && fit_box.width == other.fit_box.width &&
           fit_box.height == other.fit_box.height;
  }
};

// What a decode for the viewer made: in true colour the whole record; in the 1.1 view the image
// (as picture.image, or null with the message as picture.message) and `decoded`.
struct PictureMade {
  TrueColourPicture picture;
  DecodedPicture decoded{};
};

// Decodes the request as its view does, telling `progress` of the work done.
PictureMade DecodePicture(const PictureRequest& request, Progress* progress);
// The same in the window, which the decode serves (shell/progress_pump.h).
PictureMade DecodeInWindow(HWND window, const PictureRequest& request);

// Reads `request` ahead, dropping what was read ahead before.
void StartReadAhead(const PictureRequest& request);

// The picture read ahead for `request` into `*made`, when there is one: a read-ahead still under
// way is waited for while the window is served as a decode in the window serves it, and a stop
// asked meanwhile (StopDecodeInWindow) ends it as stopped. False, with anything read ahead
// dropped, for another file or other options, a file changed on disk since the read-ahead
// began, or a read-ahead that gave no picture (the caller's own decode then tells why).
bool TakeReadAhead(HWND window, const PictureRequest& request, PictureMade* made);

// Ends a read-ahead under way and frees what it made.
void DropReadAhead();

// What is read ahead now: its file (empty for none) and whether its decode has finished.
struct ReadAheadState {
  std::string path;
  bool finished = false;
};
ReadAheadState ReadAheadNow();
