// The caption's text for a file's kind. For the samplings that Kestrix 1.1 names it is 1.1's
// layout text; every other file gets a short text of its own kind.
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

// Words joined by blanks: "prog" for a progressive file, "arith" for arithmetic coding, "rgb"
// for a file stored in RGB, then the sampling or the colour model:
// - one component: " Y " alone (1.1's text, blanks and all), or "Y" after another word;
// - three components whose second and third have the same sampling, by the first one's factors
//   over theirs: 1x1 "444", 2x1 "422", 2x2 "411" (1.1's names), 1x2 "440";
// - any other three: every component's factors, "2x2,2x1,1x1";
// - four: "cmyk" or "ycck".
std::string KindText(const FileKind& kind);
