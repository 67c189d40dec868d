#include "truecolour/picture_kind.h"

#include <string>
#include <vector>

namespace {

struct NamedSampling {
  int h, v;
  const char* name;
};

// By the luma factors over the chroma's; the first three are 1.1's layout texts.
constexpr NamedSampling NAMED_SAMPLINGS[] = {
    {1, 1, "444"}, {2, 1, "422"}, {2, 2, "411"}, {1, 2, "440"}};

std::string Factors(const FileKind& kind) {
  std::string text;
  for (int c = 0; c < kind.components; ++c) {
    if (c > 0) text += ',';
    text += std::to_string(kind.h[c]) + 'x' + std::to_string(kind.v[c]);
  }
  return text;
}

std::string Sampling(const FileKind& kind) {
  bool chroma_alike =
      kind.h[1] > 0 && kind.v[1] > 0 && kind.h[1] == kind.h[2] && kind.v[1] == kind.v[2];
  if (kind.components == 3 && chroma_alike && kind.h[0] % kind.h[1] == 0 &&
      kind.v[0] % kind.v[1] == 0) {
    int h = kind.h[0] / kind.h[1], v = kind.v[0] / kind.v[1];
    for (const NamedSampling& named : NAMED_SAMPLINGS)
      if (named.h == h && named.v == v) return named.name;
  }
  return Factors(kind);
}

}  // namespace

std::string KindText(const FileKind& kind) {
  std::vector<std::string> words;
  if (kind.progressive) words.emplace_back("prog");
  if (kind.arithmetic) words.emplace_back("arith");
  if (kind.model == ColourModel::RGB) words.emplace_back("rgb");
  if (kind.model == ColourModel::CMYK) {
    words.emplace_back("cmyk");
  } else if (kind.model == ColourModel::YCCK) {
    words.emplace_back("ycck");
  } else if (kind.components == 1) {
    if (words.empty()) return " Y ";
    words.emplace_back("Y");
  } else {
    words.push_back(Sampling(kind));
  }
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}
