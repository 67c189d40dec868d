// SPDX-License-Identifier: MIT
#include "fuzz/decode_check.h"

#include <cstring>

#include <functional>
#include <string>
#include <string_view>

#include "decoder/decode_threads.h"
#include "decoder/decoder.h"
#include "decoder/decoder_state.h"
#include "decoder/fast/fast_scan.h"
#include "output/output_image.h"
#include "photo/exif_reader.h"
#include "photo/orientation.h"
#include "photo/photo_details.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "truecolour/true_colour.h"

const char CHECKED_PATH[] = "input.jpg";

namespace {

std::string Options(uint8_t grey_only, uint8_t size_mode) {
  return std::string(grey_only ? " (grey, " : " (colour, ") +
         (size_mode == SIZE_HALF ? "half size)" : "full size)");
}

// The picture's size asked of a frame side of this many samples.
uint16_t OutputSize(uint16_t frame_size, uint8_t size_mode) {
  return size_mode == SIZE_HALF ? static_cast<uint16_t>((frame_size + 1u) >> 1) : frame_size;
}

// True when some FF C0 in the input is followed by a frame whose lines and columns, at this size,
// are the picture's. The decoder takes its frame from one of them; which one depends on the
// segments before it.
bool FrameMatches(const uint8_t* data, size_t size, const BITMAPINFOHEADER& header,
                  uint8_t size_mode) {
  for (size_t i = 0; i + 9 <= size; ++i) {
    if (data[i] != 0xFF || data[i + 1] != 0xC0) continue;
    auto lines = static_cast<uint16_t>(data[i + 5] << 8 | data[i + 6]);
    auto columns = static_cast<uint16_t>(data[i + 7] << 8 | data[i + 8]);
    if (OutputSize(lines, size_mode) == header.biHeight &&
        OutputSize(columns, size_mode) == header.biWidth) {
      return true;
    }
  }
  return false;
}

// What is wrong with the picture's block, or an empty text.
std::string ImageFault(HGLOBAL image, const uint8_t* data, size_t size, uint8_t size_mode) {
  const auto& header = *static_cast<const BITMAPINFOHEADER*>(GlobalLock(image));
  GlobalUnlock(image);
  int64_t stride = (int64_t{header.biWidth} + 3) & ~int64_t{3};
  if (header.biSize != 40 || header.biPlanes != 1 || header.biBitCount != 8 ||
      header.biCompression != 0 || header.biClrUsed != 256) {
    return "the picture's header has wrong fixed fields";
  }
  if (header.biWidth <= 0 || header.biHeight <= 0 ||
      header.biSizeImage != stride * header.biHeight) {
    return "the picture's header has a wrong size";
  }
  if (GlobalSize(image) != DIB_PIXELS_OFFSET + size_t{header.biSizeImage}) {
    return "the picture's block does not match its header";
  }
  if (!FrameMatches(data, size, header, size_mode)) {
    return "the picture's size is not that of a frame in the file";
  }
  return "";
}

// A hash of the picture's whole block, by the standard library's byte hash: pictures can take
// a gigabyte, too much for a loop under the fuzzer's instrumentation.
uint64_t HashOfBlock(HGLOBAL image) {
  const auto* bytes = static_cast<const char*>(GlobalLock(image));
  uint64_t hash = std::hash<std::string_view>{}(std::string_view(bytes, GlobalSize(image)));
  GlobalUnlock(image);
  return hash;
}

// Small enough limits that no input keeps the fuzzer long; the rule that applies them is the one
// of every decode.
TrueColourLimits FuzzLimits() {
  TrueColourLimits limits;
  limits.picture_bytes = FUZZ_PICTURE_BYTES;
  limits.library_bytes = 4 * FUZZ_PICTURE_BYTES;
  return limits;
}

// What is wrong with a true-colour picture's block, or an empty text.
std::string TrueColourFault(HGLOBAL image, uint32_t width, uint32_t height, bool grey) {
  const auto& header = *static_cast<const BITMAPINFOHEADER*>(GlobalLock(image));
  GlobalUnlock(image);
  uint16_t bits = grey ? 8 : 24;
  if (header.biSize != 40 || header.biPlanes != 1 || header.biBitCount != bits ||
      header.biCompression != 0 || header.biClrUsed != (grey ? 256u : 0u))
    return "the true-colour picture's header has wrong fixed fields";
  if (header.biWidth <= 0 || header.biHeight <= 0 ||
      static_cast<uint32_t>(header.biWidth) != width ||
      static_cast<uint32_t>(header.biHeight) != height ||
      header.biSizeImage != DibRowBytes(header.biWidth, bits) * height)
    return "the true-colour picture's header has a wrong size";
  if (GlobalSize(image) != DibPixelsOffset(header) + size_t{header.biSizeImage})
    return "the true-colour picture's block does not match its header";
  return "";
}

// Turns the picture as its file says and checks the turned one.
std::string OrientationFault(const TrueColourPicture& picture, bool grey) {
  if (picture.orientation < 1 || picture.orientation > 8) return "an orientation beyond 1 to 8";
  HGLOBAL turned = OrientPicture(picture.image, picture.orientation);
  if (turned == nullptr) return "";  // no memory for the copy
  bool exchanged = picture.orientation >= 5;
  std::string fault = TrueColourFault(turned, exchanged ? picture.height : picture.width,
                                      exchanged ? picture.width : picture.height, grey);
  GlobalFree(turned);
  return fault;
}

std::string CheckedTrueColourDecode(const uint8_t* data, size_t size, uint8_t grey_only,
                                    uint8_t size_mode) {
  RegisterMemoryFile(CHECKED_PATH, data, size);
  TrueColourPicture picture =
      DecodeTrueColourFile(nullptr, CHECKED_PATH, grey_only, size_mode, FuzzLimits());
  ForgetMemoryFile(CHECKED_PATH);
  std::string fault;
  if (picture.image == nullptr) {
    if (picture.message.empty()) fault = "no true-colour picture and no message";
  } else {
    // A grey decode is always grey; a colour one only for a grey file.
    const auto& header = *static_cast<const BITMAPINFOHEADER*>(GlobalLock(picture.image));
    GlobalUnlock(picture.image);
    bool grey = header.biBitCount == 8;
    if (grey_only && !grey) fault = "a grey decode gave colour";
    if (fault.empty()) fault = TrueColourFault(picture.image, picture.width, picture.height, grey);
    if (fault.empty() && picture.half_size != (size_mode == SIZE_HALF))
      fault = "the true-colour picture is not at the size asked for";
    if (fault.empty()) fault = OrientationFault(picture, grey);
    GlobalFree(picture.image);
  }
  return fault.empty() ? fault : fault + " in true colour" + Options(grey_only, size_mode);
}

// The viewer's decode, which turns the picture upright itself.
std::string CheckedUprightDecode(const uint8_t* data, size_t size) {
  RegisterMemoryFile(CHECKED_PATH, data, size);
  TrueColourPicture picture = DecodeTrueColourFile(nullptr, CHECKED_PATH, 0, SIZE_FULL,
                                                   FuzzLimits(), {}, PictureStands::UPRIGHT);
  ForgetMemoryFile(CHECKED_PATH);
  if (picture.image == nullptr)
    return picture.message.empty() ? "no upright picture and no message" : "";
  const auto& header = *static_cast<const BITMAPINFOHEADER*>(GlobalLock(picture.image));
  GlobalUnlock(picture.image);
  std::string fault =
      TrueColourFault(picture.image, picture.width, picture.height, header.biBitCount == 8);
  GlobalFree(picture.image);
  return fault.empty() ? fault : fault + " standing upright";
}

// The true-colour decode on one thread and on three (in stripes where the file has restart
// markers), which must end alike: the same picture, message and warning.
std::string StripesFault(const uint8_t* data, size_t size) {
  auto decode = [&](int threads) {
    SetDecodeThreads(threads);
    RegisterMemoryFile(CHECKED_PATH, data, size);
    TrueColourPicture picture =
        DecodeTrueColourFile(nullptr, CHECKED_PATH, 0, SIZE_FULL, FuzzLimits());
    ForgetMemoryFile(CHECKED_PATH);
    SetDecodeThreads(0);
    return picture;
  };
  TrueColourPicture one = decode(1), striped = decode(3);
  bool same = one.message == striped.message && one.warning == striped.warning &&
              (one.image == nullptr) == (striped.image == nullptr);
  if (same && one.image != nullptr) {
    size_t bytes = GlobalSize(one.image);
    same = bytes == GlobalSize(striped.image) &&
           std::memcmp(GlobalLock(one.image), GlobalLock(striped.image), bytes) == 0;
    GlobalUnlock(one.image);
    GlobalUnlock(striped.image);
  }
  if (one.image != nullptr) GlobalFree(one.image);
  if (striped.image != nullptr) GlobalFree(striped.image);
  return same ? "" : "the true-colour decode in stripes and on one thread end differently";
}

// The four true-colour decodes, the stripes against one thread, the upright one and the EXIF
// readers.
std::string TrueColourDecodes(const uint8_t* data, size_t size) {
  if (std::string fault = StripesFault(data, size); !fault.empty()) return fault;
  for (uint8_t size_mode : {uint8_t{SIZE_FULL}, uint8_t{SIZE_HALF}}) {
    for (uint8_t grey_only : {uint8_t{0}, uint8_t{1}}) {
      std::string fault = CheckedTrueColourDecode(data, size, grey_only, size_mode);
      if (!fault.empty()) return fault;
    }
  }
  if (std::string fault = CheckedUprightDecode(data, size); !fault.empty()) return fault;
  // The file's own EXIF segment, found by the walk of its header, and the bytes as the contents
  // of an APP1 segment, with and without the EXIF mark of their own.
  ExifSegment found = ExifSegmentOf(data, size);
  if (found.contents != nullptr &&
      (found.contents < data || found.size > size - static_cast<size_t>(found.contents - data)))
    return "an EXIF segment found beyond the file";
  std::string exif = std::string("Exif", 4) + std::string(2, '\0');
  exif.append(reinterpret_cast<const char*>(data), size);
  for (std::string_view segment :
       {std::string_view(reinterpret_cast<const char*>(found.contents), found.size),
        std::string_view(reinterpret_cast<const char*>(data), size), std::string_view(exif)}) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(segment.data());
    uint8_t orientation = ExifOrientation(bytes, segment.size());
    if (orientation > 8) return "an EXIF orientation beyond 8";
    for (const PhotoDetail& detail : PhotoDetailsOfSegment(bytes, segment.size()))
      if (detail.label.empty() || detail.value.empty()) return "an EXIF detail without its text";
  }
  return "";
}

}  // namespace

std::string CheckTrueColour(const uint8_t* data, size_t size) {
  RefuseBlocksOver(FUZZ_PICTURE_BYTES);
  std::string fault = TrueColourDecodes(data, size);
  RefuseBlocksOver(0);
  return fault;
}

CheckedOutcome CheckedDecode(const uint8_t* data, size_t size, uint8_t grey_only,
                             uint8_t size_mode) {
  // One record for every checked decode, so that it shows where each decode ended.
  static Decode& decoder = *new Decode();
  CheckedOutcome outcome;
  RegisterMemoryFile(CHECKED_PATH, data, size);
  decoder.ErrorText.clear();
  HGLOBAL image = DecodeInto(decoder, CHECKED_PATH, grey_only, size_mode, nullptr);
  ForgetMemoryFile(CHECKED_PATH);
  const InputBuffer& in = decoder.scan.input_buffer;
  outcome.end = std::to_string(decoder.output.out_x) + "," + std::to_string(decoder.output.out_y) +
                " cursor " + std::to_string(in.cursor - in.start) + (in.at_eof ? " eof" : "");
  if (image == nullptr) {
    outcome.message = decoder.ErrorText;
    if (outcome.message.empty()) outcome.fault = "no picture and no message";
  } else {
    outcome.picture = true;
    const auto& header = *static_cast<const BITMAPINFOHEADER*>(GlobalLock(image));
    outcome.width = header.biWidth;
    outcome.height = header.biHeight;
    GlobalUnlock(image);
    outcome.fault = ImageFault(image, data, size, size_mode);
    outcome.hash = HashOfBlock(image);
    GlobalFree(image);
  }
  if (!outcome.fault.empty()) outcome.fault += Options(grey_only, size_mode);
  return outcome;
}

namespace {

bool SameEnd(const CheckedOutcome& a, const CheckedOutcome& b) {
  return a.picture == b.picture && a.message == b.message && a.hash == b.hash && a.end == b.end;
}

// The decode on three threads with small segments, every scan the parallel way.
CheckedOutcome ParallelDecode(const uint8_t* data, size_t size, uint8_t size_mode) {
  SetDecodeThreads(3);
  size_t eighth = size / 8;
  ForceParallelDecode(
      static_cast<uint32_t>(eighth > SMALLEST_SEGMENT_BYTES ? eighth : SMALLEST_SEGMENT_BYTES));
  CheckedOutcome outcome = CheckedDecode(data, size, 0, size_mode);
  ForceParallelDecode(0);
  SetDecodeThreads(1);
  return outcome;
}

// Runs a check with the sequential decoder chosen and the fuzz targets' memory limit, whatever
// the picture.
std::string UnderFuzzLimits(const std::function<std::string()>& check) {
  SetDecodeThreads(1);
  RefuseBlocksOver(FUZZ_PICTURE_BYTES);
  std::string fault = check();
  RefuseBlocksOver(0);
  SetDecodeThreads(0);
  return fault;
}

}  // namespace

std::string CheckKestrixDecoder(const uint8_t* data, size_t size) {
  return UnderFuzzLimits([&]() -> std::string {
    for (uint8_t size_mode : {uint8_t{SIZE_FULL}, uint8_t{SIZE_HALF}}) {
      CheckedOutcome colour = CheckedDecode(data, size, 0, size_mode);
      if (!colour.fault.empty()) return colour.fault;
      CheckedOutcome grey = CheckedDecode(data, size, 1, size_mode);
      if (!grey.fault.empty()) return grey.fault;
      if (colour.picture != grey.picture || colour.message != grey.message)
        return "the grey and the colour decode end differently" + Options(1, size_mode);
      UseFastHuffman(false);
      CheckedOutcome bit_by_bit = CheckedDecode(data, size, 0, size_mode);
      UseFastHuffman(true);
      if (!SameEnd(colour, bit_by_bit))
        return "the fast and the bit-by-bit entropy reader end differently" + Options(0, size_mode);
    }
    return "";
  });
}

std::string CheckParallelDecoder(const uint8_t* data, size_t size) {
  return UnderFuzzLimits([&]() -> std::string {
    for (uint8_t size_mode : {uint8_t{SIZE_FULL}, uint8_t{SIZE_HALF}}) {
      CheckedOutcome sequential = CheckedDecode(data, size, 0, size_mode);
      if (!sequential.fault.empty()) return sequential.fault;
      if (!SameEnd(sequential, ParallelDecode(data, size, size_mode)))
        return "the parallel and the sequential decode end differently" + Options(0, size_mode);
    }
    return "";
  });
}

std::string CheckAllOptions(const uint8_t* data, size_t size) {
  std::string fault = CheckKestrixDecoder(data, size);
  if (fault.empty()) fault = CheckParallelDecoder(data, size);
  if (fault.empty()) fault = CheckTrueColour(data, size);
  return fault;
}
