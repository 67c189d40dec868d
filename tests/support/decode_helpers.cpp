// SPDX-License-Identifier: MIT
#include "tests/support/decode_helpers.h"

#include <algorithm>
#include <cstring>

#include "decoder/input_buffer.h"
#include "output/output_image.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "tests/support/recorded_progress.h"

// Decodes JPEG input into one shared decode record and hands each result back in a move-only owner
// that reads pixels straight from the bitmap block. Bytes held in memory are registered under a
// file name first, so they take the same path as DecodeFile. Tests that call the readers directly
// bracket their work with OpenTestInput and CloseTestInput, which use that same record.
// FlatPicture supplies synthetic streams whose block count has to match what the decoder expects.
Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    // Without the self-check above, a self-move would free the very block it goes on to hold.
    if (handle_ != nullptr) GlobalFree(handle_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Image::~Image() {
  if (handle_ != nullptr) GlobalFree(handle_);
}

// Does not check the handle, so the accessors built on it need ok() to be true first.
const uint8_t* Image::Bytes() const {
  // The blocks of the platform layer keep their address; the lock is only bookkeeping.
  auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle_));
  GlobalUnlock(handle_);
  return bytes;
}

int Image::width() const {
  return reinterpret_cast<const BITMAPINFOHEADER*>(Bytes())->biWidth;
}
int Image::height() const {
  return reinterpret_cast<const BITMAPINFOHEADER*>(Bytes())->biHeight;
}
int Image::stride() const {
  // Rows are padded to a multiple of four bytes: width 5 gives 8.
  return (width() + 3) & ~3;
}

uint8_t Image::At(int x, int y) const {
  // Rows are stored bottom first, so with height 10, y = 0 reads stored row 9.
  return Bytes()[DIB_PIXELS_OFFSET + static_cast<size_t>(height() - 1 - y) * stride() + x];
}

std::array<uint8_t, 3> Image::Colour(int index) const {
  // Entries take four bytes after the 40-byte header, blue first: index 2 starts at byte 48.
  const uint8_t* entry = Bytes() + 40 + 4 * index;
  return {entry[2], entry[1], entry[0]};
}

std::vector<uint8_t> Image::Block() const {
  const uint8_t* bytes = Bytes();
  return std::vector<uint8_t>(bytes, bytes + GlobalSize(handle_));
}

Decode& TestDecode() {
  // Built on first call, so the header's `decoder` reference can bind during static
  // initialisation; never deleted, so it stays usable until exit.
  static Decode* record = new Decode();
  return *record;
}

Image DecodeFile(const std::string& path, uint8_t grey_only, uint8_t size_mode) {
  return Image(DecodeInto(TestDecode(), path.c_str(), grey_only, size_mode, RecordingProgress()));
}

Image DecodeBytes(const Bytes& bytes, uint8_t grey_only, uint8_t size_mode, const char* path) {
  RegisterMemoryFile(path, bytes.data(), bytes.size());
  Image image = DecodeFile(path, grey_only, size_mode);
  ForgetMemoryFile(path);
  return image;
}

Bytes FlatPicture(uint16_t width, uint16_t height, std::initializer_list<FrameComponent> frame,
                  int16_t dc) {
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 1).StandardDht().Sof0(width, height, frame);
  std::vector<ScanSelector> selectors;
  for (const FrameComponent& c : frame) selectors.push_back({c.id, 0, 0});
  // The MCU count and blocks per MCU that the decoder derives from the frame.
  int max_h = 0, max_v = 0, min_h = 15, min_v = 15;
  for (const FrameComponent& c : frame) {
    max_h = std::max<int>(max_h, c.h), max_v = std::max<int>(max_v, c.v);
    min_h = std::min<int>(min_h, c.h), min_v = std::min<int>(min_v, c.v);
  }
  int blocks_per_mcu = 0;
  // Factors count relative to the smallest: 2x2, 1x1, 1x1 gives 4 + 1 + 1 = 6, while a lone 2x2
  // component gives 1.
  for (const FrameComponent& c : frame) blocks_per_mcu += (c.h / min_h * c.v) / min_v;
  int across = (width + 7) / 8, down = (height + 7) / 8;
  // Subsampled pictures need whole MCUs: at six blocks, width 17 is 3 blocks across, rounded up to
  // 4, hence 2 MCUs per row.
  if (frame.size() == 3 && blocks_per_mcu == 6) across += across & 1, down += down & 1;
  if (frame.size() == 3 && blocks_per_mcu == 4) across += across & 1;
  // Multiplying by the smallest factors restores the blocks divided out above: a lone 2x2
  // component at 16x16 gives 1 * 1 * 2 * 2 = 4.
  long mcus = static_cast<long>(across / max_h) * (down / max_v) * min_h * min_v;

  if (frame.size() == 1) {
    jpeg.Sos({{frame.begin()->id, 0, 0}});
  } else {
    // Entries 0 to 2 are read here, so a frame without exactly one component must have three.
    auto it = frame.begin();
    jpeg.Sos({{it[0].id, 0, 0}, {it[1].id, 0, 0}, {it[2].id, 0, 0}});
  }
  std::vector<int16_t> predictors(frame.size(), 0);
  for (long m = 0; m < mcus; ++m) {
    int c = 0;
    for (const FrameComponent& component : frame) {
      int blocks = (component.h / min_h * component.v) / min_v;
      // Each component keeps its own predictor, so its first block codes a difference of `dc` and
      // the later ones code 0.
      for (int b = 0; b < blocks; ++b) jpeg.Block(0x00, 0x10, DcOnly(dc), &predictors[c]);
      ++c;
    }
  }
  return Bytes(jpeg.FlushBits().Eoi().bytes());
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 1469598103934665603ull;
  // XOR comes before the multiplication, as FNV-1a requires; empty input returns the starting
  // value.
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

namespace {

Bytes& TestInputBytes() {
  static Bytes bytes;
  return bytes;
}

}  // namespace

void OpenTestInput(const Bytes& bytes) {
  // Must come first: the previous input is closed and its name forgotten before the bytes behind
  // it are replaced.
  CloseTestInput();
  TestInputBytes() = bytes;
  // Registers the static copy, which outlives the caller's argument.
  RegisterMemoryFile("test.jpg", TestInputBytes().data(), TestInputBytes().size());
  decoder.call.path = "test.jpg";
  decoder.call.input_file = OpenInputFile("test.jpg");
  decoder.ErrorFlag = 0;
  decoder.ErrorText.clear();
  OpenInputBuffer(decoder);
}

void CloseTestInput() {
  // The null check and the reset below allow calls with nothing open, including the one made by
  // the first OpenTestInput.
  if (decoder.call.input_file != nullptr) CloseInputFile(decoder.call.input_file);
  decoder.call.input_file = nullptr;
  ForgetMemoryFile("test.jpg");
}
