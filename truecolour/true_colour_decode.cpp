// SPDX-License-Identifier: MIT
// The true-colour decode: the library reads the file with its defaults (accurate integer
// transform, smooth chroma upsampling), as djpeg does, and writes each row straight into the
// picture's block, bottom line first, in the block's own order of blue, green and red.
//
// Everything that calls the library runs in RunLibrary, under the setjmp to which the error
// manager jumps on a fatal error. The jump passes over the library's frames and that one's, so
// the protected code holds only plain records: the texts are made after it returns.
#include <algorithm>
#include <utility>

#include "decoder/decoder.h"
#include "photo/orientation.h"
#include "photo/picture_block.h"
#include "photo/picture_kind.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/memory.h"
#include "platform/core/progress.h"
#include "truecolour/file_source.h"
#include "truecolour/library.h"
#include "truecolour/library_progress.h"
#include "truecolour/library_rows.h"
#include "truecolour/stripes.h"
#include "truecolour/true_colour.h"

namespace {

constexpr unsigned SAVED_SEGMENT_BYTES = 0xFFFF;  // whole segments

// Why a file that the library reads without a fatal error gives no picture.
enum class Refusal {
  NONE,
  NO_PICTURE,      // tables only
  NO_COLOURS,      // a colour space that has no RGB or grey form
  TOO_WIDE,        // a side beyond limits.largest_side
  PICTURE_MEMORY,  // the picture's block beyond limits.picture_bytes
  LIBRARY_MEMORY,  // the library's coefficients beyond limits.library_bytes
  OUT_OF_MEMORY,   // the picture's block could not be had
};

struct Decode {
  const TrueColourLimits* limits;
  uint8_t grey_only, size_mode;
  FitBox fit_box;
  PictureStands stands;
  Progress* shown;  // the decode's progress record, or null

  jpeg_decompress_struct library;
  LibraryErrors errors;
  FileSource source;
  LibraryProgress progress;
  bool created;
  bool failed;       // a fatal error of the library
  bool header_only;  // to tell whether the file can be read: the header, no picture
  bool early_end_told;

  FileKind kind;
  uint8_t orientation;
  bool grey;  // the picture is grey
  Refusal refusal;
  size_t needed;  // the bytes that a memory refusal found needed
  HGLOBAL image;
};

ColourModel ModelOf(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return ColourModel::GREY;
    case JCS_YCbCr:
      return ColourModel::YCBCR;
    case JCS_RGB:
      return ColourModel::RGB;
    case JCS_CMYK:
      return ColourModel::CMYK;
    case JCS_YCCK:
      return ColourModel::YCCK;
    default:
      return ColourModel::OTHER;
  }
}

void ReadKind(Decode* decode) {
  const jpeg_decompress_struct& library = decode->library;
  FileKind& kind = decode->kind;
  kind.progressive = library.progressive_mode;
  kind.arithmetic = library.arith_code;
  kind.model = ModelOf(library.jpeg_color_space);
  kind.components = library.num_components;
  for (int c = 0; c < std::min(library.num_components, 4); ++c) {
    kind.h[c] = library.comp_info[c].h_samp_factor;
    kind.v[c] = library.comp_info[c].v_samp_factor;
  }
}

// The first APP1 segment with a valid EXIF orientation gives it.
void ReadOrientation(Decode* decode) {
  decode->orientation = 1;
  for (jpeg_saved_marker_ptr m = decode->library.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    if (uint8_t orientation = ExifOrientation(m->data, m->data_length)) {
      decode->orientation = orientation;
      return;
    }
  }
}

// The library's output: grey for a grey file or a grey decode, blue-green-red for the rest;
// CMYK (inverted, as Adobe writes it) is turned into either here.
bool ChooseOutput(Decode* decode) {
  jpeg_decompress_struct& library = decode->library;
  switch (library.jpeg_color_space) {
    case JCS_GRAYSCALE:
      library.out_color_space = JCS_GRAYSCALE;
      decode->grey = true;
      return true;
    case JCS_YCbCr:
    case JCS_RGB:
      decode->grey = decode->grey_only != 0;
      library.out_color_space = decode->grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
      return true;
    case JCS_CMYK:
    case JCS_YCCK:
      decode->grey = decode->grey_only != 0;
      library.out_color_space = JCS_CMYK;
      return true;
    default:
      decode->refusal = Refusal::NO_COLOURS;
      return false;
  }
}

// The automatic choice: by the box to fit, or else by the 1.1 rule.
bool AutomaticallyHalf(const Decode& decode) {
  const jpeg_decompress_struct& library = decode.library;
  if (decode.fit_box.width == 0 || decode.fit_box.height == 0)
    return AutoSizeIsHalf(library.image_width, library.image_height);
  bool exchanged = decode.orientation >= 5;
  uint64_t width = exchanged ? library.image_height : library.image_width;
  uint64_t height = exchanged ? library.image_width : library.image_height;
  // Within the box at half size or less: twice the box is no wider, or no higher, to scale.
  return width * decode.fit_box.height >= height * decode.fit_box.width
             ? width >= 2 * uint64_t{decode.fit_box.width}
             : height >= 2 * uint64_t{decode.fit_box.height};
}

void ChooseSize(Decode* decode) {
  jpeg_decompress_struct& library = decode->library;
  bool half =
      IsAutomaticSize(decode->size_mode) ? AutomaticallyHalf(*decode) : decode->size_mode != 0;
  library.scale_num = 1;
  library.scale_denom = half ? 2 : 1;
  jpeg_calc_output_dimensions(&library);
}

// The whole-picture coefficient store that a progressive file, or one whose components come in
// separate scans, needs: every block of every component, in whole MCUs.
size_t CoefficientBytes(const jpeg_decompress_struct& library) {
  if (!library.progressive_mode && library.comps_in_scan >= library.num_components) return 0;
  size_t bytes = 0;
  for (int c = 0; c < library.num_components; ++c) {
    const jpeg_component_info& component = library.comp_info[c];
    size_t across = (component.width_in_blocks + component.h_samp_factor - 1) /
                    component.h_samp_factor * component.h_samp_factor;
    size_t down = (component.height_in_blocks + component.v_samp_factor - 1) /
                  component.v_samp_factor * component.v_samp_factor;
    bytes += across * down * sizeof(JBLOCK);
  }
  return bytes;
}

bool WithinLimits(Decode* decode) {
  const jpeg_decompress_struct& library = decode->library;
  const TrueColourLimits& limits = *decode->limits;
  if (library.output_width > limits.largest_side || library.output_height > limits.largest_side) {
    decode->refusal = Refusal::TOO_WIDE;
    return false;
  }
  size_t picture = PictureBlockBytes(library.output_width, library.output_height, decode->grey);
  // Turning it upright takes a second block of the same size for a moment.
  if (decode->stands == PictureStands::UPRIGHT && decode->orientation != 1) picture *= 2;
  if (picture > limits.picture_bytes) {
    decode->refusal = Refusal::PICTURE_MEMORY;
    decode->needed = picture;
    return false;
  }
  size_t coefficients = CoefficientBytes(library);
  if (coefficients > limits.library_bytes) {
    decode->refusal = Refusal::LIBRARY_MEMORY;
    decode->needed = coefficients;
    return false;
  }
  return true;
}

// The library's arithmetic decoder meets the end of a sequential scan's data (a marker, or the
// end of the file) without a word, and decodes the rest of the picture from zeros; its Huffman
// decoder warns. A marker other than a restart met before the last row of MCUs has begun is such
// an end, and gets the Huffman decoder's warning, once.
void WarnOfEarlyEnd(Decode* decode) {
  jpeg_decompress_struct& library = decode->library;
  int marker = library.unread_marker;
  bool restart = marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
  if (decode->early_end_told || !library.arith_code || library.progressive_mode || marker == 0 ||
      restart || library.input_iMCU_row >= library.total_iMCU_rows)
    return;
  decode->early_end_told = true;
  WARNMS(&library, JWRN_HIT_MARKER);
}

void ReadRows(Decode* decode, BITMAPINFOHEADER* header) {
  jpeg_decompress_struct& library = decode->library;
  RowTarget target{header, decode->grey, 0, library.output_height, 0};
  RowScratch scratch = MakeRowScratch(&library);
  bool cmyk = library.out_color_space == JCS_CMYK;
  while (ReadSomeRows(&library, target, scratch))
    if (!cmyk) WarnOfEarlyEnd(decode);
}

// The stripes' progress is told to the decode's progress as the library's is: in the window, or by
// the command line.
bool ShowStripesDone(void* context, int step) {
  return ShowWorkDone(&static_cast<Decode*>(context)->progress, step);
}

// The picture decoded in stripes on several threads where the file allows it (see stripes.h).
StripesEnd DecodeStriped(Decode* decode, InputFile* file, BITMAPINFOHEADER* header) {
  return DecodeInStripes(decode->library, file, decode->grey, DecodeThreads(), header,
                         {ShowStripesDone, decode});
}

void DecodeRows(Decode* decode, InputFile* file) {
  jpeg_decompress_struct& library = decode->library;
  decode->image = CreatePictureBlock(library.output_width, library.output_height, decode->grey);
  if (decode->image == nullptr) {
    decode->refusal = Refusal::OUT_OF_MEMORY;
    return;
  }
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(decode->image));
  StripesEnd striped = DecodeStriped(decode, file, header);
  if (striped == StripesEnd::NOT_STRIPED) {
    jpeg_start_decompress(&library);
    ReadRows(decode, header);
    jpeg_finish_decompress(&library);
  }
  GlobalUnlock(decode->image);
  // Stopped as the library's own progress stops it.
  if (striped == StripesEnd::STOPPED)
    EndLibrary(reinterpret_cast<j_common_ptr>(&library), LibraryEnd::STOPPED);
}

// Every call of the library. On a fatal error it returns with `failed` set; the decompressor
// then still has to be destroyed.
void RunLibrary(Decode* decode, InputFile* file) {
  if (setjmp(decode->errors.escape) != 0) {
    decode->failed = true;
    return;
  }
  decode->library.err = UseLibraryErrors(&decode->errors);
  jpeg_create_decompress(&decode->library);
  decode->created = true;
  decode->library.mem->max_memory_to_use = static_cast<long>(decode->limits->library_bytes);
  UseFileSource(&decode->library, &decode->source, file);
  if (!decode->header_only) UseLibraryProgress(&decode->library, &decode->progress, decode->shown);
  jpeg_save_markers(&decode->library, JPEG_APP0 + 1, SAVED_SEGMENT_BYTES);
  if (jpeg_read_header(&decode->library, FALSE) != JPEG_HEADER_OK) {
    decode->refusal = Refusal::NO_PICTURE;
    return;
  }
  ReadKind(decode);
  ReadOrientation(decode);
  if (!ChooseOutput(decode) || decode->header_only) return;
  ChooseSize(decode);
  if (!WithinLimits(decode)) return;
  DecodeRows(decode, file);
}

unsigned long long MiB(size_t bytes) {
  return (bytes + (size_t{1} << 20) - 1) >> 20;
}

std::string RefusalText(const Decode& decode, const char* path) {
  const jpeg_decompress_struct& library = decode.library;
  unsigned width = library.output_width, height = library.output_height;
  const TrueColourLimits& limits = *decode.limits;
  switch (decode.refusal) {
    case Refusal::NO_PICTURE:
      return FormatText(NO_PICTURE_MESSAGE, path);
    case Refusal::NO_COLOURS:
      return FormatText("%s: %d components in no colour space that can be shown\n", path,
                        library.num_components);
    case Refusal::TOO_WIDE:
      return FormatText("%s: the %ux%u picture is larger than %u pixels each way\n", path, width,
                        height, unsigned{limits.largest_side});
    case Refusal::PICTURE_MEMORY:
      return FormatText(
          "%s: the %ux%u picture would take %llu MiB, more than the %llu MiB allowed\n", path,
          width, height, MiB(decode.needed), MiB(limits.picture_bytes));
    case Refusal::LIBRARY_MEMORY:
      return FormatText(
          "%s: decoding the %ux%u picture would take %llu MiB, more than the %llu MiB allowed\n",
          path, width, height, MiB(decode.needed), MiB(limits.library_bytes));
    case Refusal::OUT_OF_MEMORY:
      return FormatText("%s: out of memory for the %ux%u picture\n", path, width, height);
    case Refusal::NONE:
      break;
  }
  return "";
}

std::string FatalText(const Decode& decode, const char* path) {
  if (decode.errors.end == LibraryEnd::STOPPED) return FormatText(STOPPED_MESSAGE, path);
  if (decode.errors.end == LibraryEnd::TOO_MANY_SCANS)
    return FormatText("%s: more than %d scans, more than any picture needs\n", path, MOST_SCANS);
  int code = decode.errors.manager.msg_code;
  // The library's memory ran out against its limit, which it words as a missing temporary file.
  if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
    return FormatText("%s: decoding the picture would take more than the %llu MiB allowed\n", path,
                      MiB(decode.limits->library_bytes));
  return FormatText("%s: %s\n", path, decode.errors.fatal);
}

}  // namespace

bool TrueColourFileReadable(const char* path) {
  InputFile* file = OpenInputFile(path);
  if (file == nullptr) return false;
  TrueColourLimits limits;
  Decode decode{};
  decode.limits = &limits;
  decode.header_only = true;
  RunLibrary(&decode, file);
  CloseInputFile(file);
  bool readable = !decode.failed && decode.refusal == Refusal::NONE;
  if (decode.created) jpeg_destroy_decompress(&decode.library);
  return readable;
}

// Turns the decoded picture to stand as its orientation says; false when the memory cannot be
// had (the stored picture is then freed too).
bool TurnUpright(Decode* decode) {
  HGLOBAL turned = OrientPicture(decode->image, decode->orientation);
  GlobalFree(decode->image);
  decode->image = turned;
  return turned != nullptr;
}

TrueColourPicture DecodeTrueColourFile(Progress* progress, const char* path, uint8_t grey_only,
                                       uint8_t size_mode, const TrueColourLimits& limits,
                                       FitBox fit_box, PictureStands stands) {
  TrueColourPicture result;
  InputFile* file = OpenInputFile(path);
  if (file == nullptr) {
    result.message = FormatText(CANNOT_OPEN_MESSAGE, path);
    return result;
  }
  Decode decode{};
  decode.limits = &limits;
  decode.grey_only = grey_only;
  decode.size_mode = size_mode;
  decode.fit_box = fit_box;
  decode.stands = stands;
  decode.shown = progress;
  RunLibrary(&decode, file);
  CloseInputFile(file);

  bool turned = !decode.failed && decode.refusal == Refusal::NONE &&
                stands == PictureStands::UPRIGHT && decode.orientation != 1;
  if (turned && !TurnUpright(&decode)) decode.refusal = Refusal::OUT_OF_MEMORY;
  if (decode.failed) {
    result.message = FatalText(decode, path);
  } else if (decode.refusal != Refusal::NONE) {
    result.message = RefusalText(decode, path);
  }
  if (!result.message.empty()) {
    if (decode.image != nullptr) GlobalFree(decode.image);
  } else {
    result.image = decode.image;
    result.width = decode.library.output_width;
    result.height = decode.library.output_height;
    result.file_width = decode.library.image_width;
    result.file_height = decode.library.image_height;
    if (turned && decode.orientation >= 5) {
      std::swap(result.width, result.height);
      std::swap(result.file_width, result.file_height);
    }
    result.half_size = decode.library.scale_denom == 2;
    result.kind = KindText(decode.kind);
    result.orientation = decode.orientation;
    if (decode.errors.manager.num_warnings > 0) result.warning = decode.errors.first_warning;
  }
  if (decode.created) jpeg_destroy_decompress(&decode.library);
  return result;
}
