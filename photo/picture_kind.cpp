// SPDX-License-Identifier: MIT
#include "photo/picture_kind.h"

#include <string>
#include <vector>

namespace {

// Builds a short description of a picture's coding from its flags, colour model and sampling
// factors. The contents are chosen by component count and model, and luma with chroma goes on to
// the sampling lookup, which falls back to listing the plain factors when no name fits.
struct NamedSampling {
  int h, v;
  const char* name;
};

// By the luma factors over the chroma's.
constexpr NamedSampling NAMED_SAMPLINGS[] = {{1, 1, "4:4:4"}, {2, 1, "4:2:2"}, {2, 2, "4:2:0"},
                                             {1, 2, "4:4:0"}, {4, 1, "4:1:1"}, {4, 2, "4:1:0"}};

std::string Factors(const FileKind& kind) {
  std::string text;
  // The factor arrays have four entries, so the component count must not exceed 4.
  for (int c = 0; c < kind.components; ++c) {
    if (c > 0) text += ',';
    text += std::to_string(kind.h[c]) + 'x' + std::to_string(kind.v[c]);
  }
  return text;
}

std::string Sampling(const FileKind& kind) {
  // The tests for factors above 0 also protect the remainders and divisions below from a zero
  // divisor.
  bool chroma_alike =
      kind.h[1] > 0 && kind.v[1] > 0 && kind.h[1] == kind.h[2] && kind.v[1] == kind.v[2];
  if (kind.components == 3 && chroma_alike && kind.h[0] % kind.h[1] == 0 &&
      kind.v[0] % kind.v[1] == 0) {
    // Only the ratio counts: 2x2,1x1,1x1 gives 2 and 2, "4:2:0", while 2x2,2x1,2x1 gives 1 and 2,
    // "4:4:0".
    int h = kind.h[0] / kind.h[1], v = kind.v[0] / kind.v[1];
    for (const NamedSampling& named : NAMED_SAMPLINGS)
      if (named.h == h && named.v == v) return named.name;
  }
  return Factors(kind);
}

std::string Contents(const FileKind& kind) {
  if (kind.components == 1) return "grey";
  switch (kind.model) {
    case ColourModel::RGB:
      return "RGB";
    case ColourModel::CMYK:
      return "CMYK";
    case ColourModel::YCCK:
      return "YCCK";
    default:
      return Sampling(kind);
  }
}

}  // namespace

std::string KindText(const FileKind& kind) {
  std::vector<std::string> words;
  if (kind.progressive) words.emplace_back("progressive");
  if (kind.arithmetic) words.emplace_back("arithmetic");
  words.push_back(Contents(kind));
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}
