// SPDX-License-Identifier: MIT
// What the robustness tests share: the third-party test files, the option pairs, the command-line
// decoder run as a fresh process, and a good file that shows whether a decode left the decoder
// fit for the next one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/jpeg_writer.h"

struct DecodeChoice {
  uint8_t grey_only;
  uint8_t size_mode;
};
// Colour and grey, at full and at half size.
extern const DecodeChoice ALL_CHOICES[4];
std::string Describe(const DecodeChoice& choice);

// A file of the third-party test corpus.
std::string TestdataPath(const std::string& name);
Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);

// The image block (header, colour table, rows) that kestrix-decode, run as a process of its own,
// writes into a BMP file for this file and these options.
std::vector<uint8_t> FreshProcessBlock(const std::string& path, const DecodeChoice& choice);

// A small good file with the image blocks that a fresh process makes of it with each of the four
// option pairs.
class GoodFile {
 public:
  explicit GoodFile(const std::string& name);
  // True when decoding the file in this process gives exactly what the fresh process gave.
  bool DecodesAsInAFreshProcess(int choice) const;
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  std::vector<uint8_t> fresh_[4];
};
