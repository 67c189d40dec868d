// SPDX-License-Identifier: MIT
// What the true-colour caption and the information panel tell of the shown file: written by the
// picture room (shell/picture/current_picture.h) when a picture is shown or fails, and by a turn.
#pragma once

#include <cstdint>
#include <string>

struct ShownPicture {
  bool true_colour = false;    // the picture, or the failure, is the true-colour view's
  bool half_by_auto = false;   // decoded at half size by the automatic rule
  bool half = false;           // decoded at half size
  int width = 0, height = 0;   // the file's own pixels, as the picture stands in the file
  std::string kind;            // "4:2:0", "progressive grey", or the 1.1 layout text
  std::string warning;         // a damaged file's first warning
  std::string failure;         // the message of a true-colour decode that gave no picture
  std::string place;           // its place in its folder for the true-colour caption, "(5/20)"
  bool turned_across = false;  // turned a quarter, or three, by the user: its sides exchanged
  uint8_t view_turn = 1;       // the user's turns and mirrors since it was shown, as an EXIF
                               // orientation (1: none), for Save turn
};

extern ShownPicture shown_picture;
