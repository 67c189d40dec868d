// SPDX-License-Identifier: MIT
// Where the current picture comes from: a decode in either view on a thread of its own, so that
// the window's thread never waits on a file or a decode, and the picture read ahead for the next
// step. The window's thread starts the work and is told of it by messages:
//
// - WM_PICTURE_PROGRESS while a picture decodes (wParam the job, lParam the output row that the
//   next MCU row ends on in its low 32 bits and the output height in its high 32 bits, as the 1.1
//   decoder reports them), after every MCU row but the last, so that the caption shows the
//   percentage every 64 lines;
// - WM_PICTURE_MADE once it has ended, with the picture or the message (TakeMadePicture).
//
// A job or a read-ahead no longer wanted is told to stop and left to end on its own: nothing
// waits for it on the window's thread, whatever a file system does; what it made is freed by its
// own thread. The decode the user waits for runs at the normal priority, a read-ahead at the
// lowest, on helpers of its own priority (platform/core/fan_out.h), so that the two may run at
// once and the one the user waits for has the cores.
//
// KESTRIX_READ_AHEAD=0 in the environment turns the read-ahead off (for measuring without it).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "decoder/decoder.h"
#include "platform/core/file.h"
#include "platform/window/win_types.h"
#include "platform/window/window.h"
#include "truecolour/true_colour.h"

inline constexpr UINT WM_PICTURE_PROGRESS = WM_USER + 1;
inline constexpr UINT WM_PICTURE_MADE = WM_USER + 2;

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
// (as picture.image, or null with the message as picture.message) and `decoded`. `read_ahead`:
// the picture was the one read ahead, and no decode of it was shown. `stopped`: the decode was
// asked to stop and gave no picture.
struct PictureMade {
  TrueColourPicture picture;
  DecodedPicture decoded{};
  bool read_ahead = false;
  bool stopped = false;
};

// Decodes the request as its view does, on the calling thread, telling `progress` of the work.
PictureMade DecodePicture(const PictureRequest& request, Progress* progress);

// Starts the decode of `request` for `window` (or the picture read ahead for it, when the file
// has not changed since): its messages come to the window, and the window's work is awaited
// (platform/window/window.h) until the picture is taken or the job stopped. Returns the job.
uint64_t StartPictureJob(HWND window, const PictureRequest& request);
// On WM_PICTURE_MADE: the picture of `job` into `*made`, when it is the job under way; false for
// a job that was stopped meanwhile (its picture is not the window's).
bool TakeMadePicture(uint64_t job, PictureMade* made);
// Tells the job to stop and forgets it: it ends on its own, and its messages are ignored.
void StopPictureJob(uint64_t job);

// Reads `request` ahead, dropping what was read ahead before.
void StartReadAhead(const PictureRequest& request);
// Drops the read-ahead under way or done.
void DropReadAhead();

// What is read ahead now: its file (empty for none) and whether its decode has finished.
struct ReadAheadState {
  std::string path;
  bool finished = false;
};
ReadAheadState ReadAheadNow();
// Jobs and read-aheads whose threads have not yet ended.
int PictureThreadsRunning();
// Waits up to `longest` for every such thread to end; false when some have not.
bool PictureThreadsEnded(std::chrono::milliseconds longest);
