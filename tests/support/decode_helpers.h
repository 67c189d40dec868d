// SPDX-License-Identifier: MIT
// Decoding from memory for the tests, and reading the pixels of an OutputImage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/decoder_state.h"
#include "tests/support/jpeg_writer.h"

// Owns a decoded image and frees it; null when the decode failed.
class Image {
 public:
  explicit Image(HGLOBAL handle = nullptr) : handle_(handle) {}
  Image(Image&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Image& operator=(Image&& other) noexcept;
  ~Image();

  bool ok() const { return handle_ != nullptr; }
  HGLOBAL handle() const { return handle_; }
  int width() const;
  int height() const;
  int stride() const;
  // The palette index of column x, row y counted from the top of the picture.
  uint8_t At(int x, int y) const;
  // The colour-table entry `index` as red, green, blue.
  std::array<uint8_t, 3> Colour(int index) const;
  // The whole block: header, colour table and rows.
  std::vector<uint8_t> Block() const;

 private:
  const uint8_t* Bytes() const;
  HGLOBAL handle_;
};

// The decode record of the tests: the decoder's own procedures are called with it, and
// DecodeBytes and DecodeFile decode into it (decoder_state.h's DecodeInto), so that it shows
// where the decode ended and its message.
Decode& TestDecode();
inline Decode& decoder = TestDecode();

// Decodes the bytes as the file `path`, through the platform's memory files, reporting to the
// tests' progress record (tests/support/recorded_progress.h).
Image DecodeBytes(const Bytes& bytes, uint8_t grey_only = 0, uint8_t size_mode = SIZE_FULL,
                  const char* path = "test.jpg");
Image DecodeFile(const std::string& path, uint8_t grey_only = 0, uint8_t size_mode = SIZE_FULL);

// A picture of the given size and layout: frame, tables and flat blocks of DC value `dc` for
// every component, coded with the standard tables and quantisation factor 1.
Bytes FlatPicture(uint16_t width, uint16_t height, std::initializer_list<FrameComponent> frame,
                  int16_t dc = 0);

// The FNV-1a hash of some bytes, for recording the exact output of a decode.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes);

// Opens the bytes as the input of the tests' decode record, as DecodeJpegFile does before the
// marker search, so that the readers can be tested alone. The path of the messages is "test.jpg".
void OpenTestInput(const Bytes& bytes);
void CloseTestInput();
