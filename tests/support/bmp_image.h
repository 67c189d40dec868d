// SPDX-License-Identifier: MIT
// Reading the BMP files that kestrix-decode writes: a 14-byte file header, then the OutputImage
// block (40-byte header, 256-entry colour table, pixel rows bottom line first).
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

struct BmpImage {
  static constexpr size_t FILE_HEADER = 14;
  static constexpr size_t PIXELS = FILE_HEADER + 40 + 1024;

  std::vector<uint8_t> bytes;  // the whole file

  uint32_t Field(size_t offset, int size) const {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(offset + i);
    return value;
  }
  // A header field of the OutputImage block, by its offset in the block.
  uint32_t InfoField(size_t offset, int size) const { return Field(FILE_HEADER + offset, size); }
  int width() const { return static_cast<int32_t>(InfoField(4, 4)); }
  int height() const { return static_cast<int32_t>(InfoField(8, 4)); }
  int stride() const { return (width() + 3) & ~3; }
  // Whether the file holds the whole pixel array that its header announces.
  bool complete() const {
    return bytes.size() >= PIXELS && width() > 0 && height() > 0 &&
           bytes.size() == PIXELS + static_cast<size_t>(stride()) * height();
  }
  // The palette index of column x, row y counted from the top of the picture.
  uint8_t At(int x, int y) const {
    return bytes.at(PIXELS + static_cast<size_t>(height() - 1 - y) * stride() + x);
  }
  // Colour-table entry `index` as red, green, blue.
  std::array<uint8_t, 3> Colour(int index) const {
    size_t entry = FILE_HEADER + 40 + 4 * static_cast<size_t>(index);
    return {bytes.at(entry + 2), bytes.at(entry + 1), bytes.at(entry)};
  }
  std::vector<uint8_t> Block() const {
    return std::vector<uint8_t>(bytes.begin() + FILE_HEADER, bytes.end());
  }
};

inline BmpImage ReadBmp(const std::string& path) {
  return BmpImage{ReadFileBytes(path)};
}
