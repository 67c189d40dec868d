// SPDX-License-Identifier: MIT
// The text that names a file's kind in the true-colour view and the command line, in the words
// of today's photo tools.
#pragma once

#include <string>

enum class ColourModel { GREY, YCBCR, RGB, CMYK, YCCK, OTHER };

struct FileKind {
  bool progressive = false;
  bool arithmetic = false;
  ColourModel model = ColourModel::YCBCR;
  int components = 3;
  int h[4] = {1, 1, 1, 1}, v[4] = {1, 1, 1, 1};  // each component's sampling factors
};

// Words joined by blanks: "progressive" for a progressive file, "arithmetic" for arithmetic
// coding, then what its components hold:
// - one component: "grey";
// - YCbCr whose two chroma components have the same sampling, by the luma's factors over theirs:
//   1x1 "4:4:4", 2x1 "4:2:2", 2x2 "4:2:0", 1x2 "4:4:0", 4x1 "4:1:1", 4x2 "4:1:0";
// - any other YCbCr: every component's factors, "2x2,2x1,1x1";
// - "RGB", "CMYK" or "YCCK" for the other colour models.
std::string KindText(const FileKind& kind);
