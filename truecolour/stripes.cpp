// SPDX-License-Identifier: MIT
#include "truecolour/stripes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

#include "decoder/markers.h"
#include "photo/segments.h"
#include "platform/core/fan_out.h"
#include "platform/core/file.h"
#include "truecolour/entry_points.h"
#include "truecolour/library_rows.h"

namespace {

// The fewest rows of MCUs a stripe is given: fewer would decode more context than rows.
constexpr uint32_t MIN_STRIPE_ROWS = 2;

// Where the parts of the file lie.
struct FileLayout {
  size_t data_start = 0;    // the scan's first byte of entropy-coded data
  size_t height_field = 0;  // the frame header's two bytes of height
  // Each restart interval's first byte of data, and the place where it ends (its restart marker,
  // or the end of the scan's data for the last).
  std::vector<size_t> starts, ends;
};

// The frame header's height and the scan's data, from the segments before the first scan.
bool FindHeaders(const std::vector<uint8_t>& bytes, FileLayout* layout) {
  HeaderWalk walk = WalkHeader(bytes.data(), bytes.size());
  if (!walk.reached_scan) return false;
  for (const Segment& segment : walk.segments)
    if (segment.marker == SOF0_MARKER || segment.marker == SOF1_MARKER)
      layout->height_field = segment.contents + 1;  // after the sample precision
  const Segment& scan = walk.segments.back();
  layout->data_start = scan.contents + scan.size;
  return layout->height_field != 0;
}

// Finds every restart marker of the scan's data, which must come in order, one for each interval
// but the last, and end at the end-of-image marker.
bool FindIntervals(const std::vector<uint8_t>& bytes, size_t intervals, FileLayout* layout) {
  layout->starts.assign(1, layout->data_start);
  layout->ends.clear();
  const uint8_t* data = bytes.data();
  size_t at = layout->data_start, size = bytes.size();
  while (at + 1 < size) {
    const void* found = std::memchr(data + at, 0xFF, size - at - 1);
    if (found == nullptr) return false;
    at = static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
    uint8_t marker = data[at + 1];
    if (marker == 0x00 || marker == 0xFF) {
      at += marker == 0x00 ? 2 : 1;
      continue;
    }
    layout->ends.push_back(at);
    if (marker == EOI_MARKER) return layout->starts.size() == intervals;
    if (marker != RestartMarker(static_cast<uint32_t>(layout->ends.size() - 1)) ||
        layout->starts.size() == intervals)
      return false;
    layout->starts.push_back(at + 2);
    at += 2;
  }
  return false;
}

// A stripe's input: its stream handed to the library in pieces of 4096 bytes, as djpeg's input
// hands a file over (see file_source.h: the library's fast Huffman path depends on the bytes
// ahead in a piece); its end, should the data run out, an end-of-image marker and the library's
// warning, as there.
struct PieceSource {
  jpeg_source_mgr manager;  // first, so that the library's pointer to it is one to this record
  const uint8_t* bytes;     // the stream in memory, or null to read it from `file`
  const InputFile* file;
  size_t size, given;
  JOCTET piece[4096];  // the piece read from the file
  // Or a stream made as it is read: `bytes` (its headers), then `rows`' data piece by piece.
  RowsData* rows;
  std::vector<uint8_t> made;
};

constexpr size_t PIECE_BYTES = 4096;
const JOCTET END_OF_IMAGE[2] = {0xFF, JPEG_EOI};

void StartPieces(j_decompress_ptr) {}
void EndPieces(j_decompress_ptr) {}

// The next piece of a stream made as it is read: the headers, the data, an end-of-image marker.
boolean NextMadePiece(j_decompress_ptr library) {
  auto* source = reinterpret_cast<PieceSource*>(library->src);
  source->made.clear();
  if (source->given == 0) {
    source->made.assign(source->bytes, source->bytes + source->size);
    source->given = 1;
  } else if (!source->rows->More(PIECE_BYTES, &source->made)) {
    source->rows = nullptr;  // what follows is as at the end of any stream
    source->given = source->size;
    source->made.assign(END_OF_IMAGE, END_OF_IMAGE + sizeof END_OF_IMAGE);
  }
  source->manager.next_input_byte = source->made.data();
  source->manager.bytes_in_buffer = source->made.size();
  return TRUE;
}

boolean NextPiece(j_decompress_ptr library) {
  auto* source = reinterpret_cast<PieceSource*>(library->src);
  if (source->rows != nullptr) return NextMadePiece(library);
  if (source->given >= source->size) {
    WARNMS(library, JWRN_JPEG_EOF);
    source->manager.next_input_byte = END_OF_IMAGE;
    source->manager.bytes_in_buffer = sizeof END_OF_IMAGE;
    return TRUE;
  }
  size_t piece = std::min(PIECE_BYTES, source->size - source->given);
  if (source->bytes == nullptr) {
    piece = ReadInputFileAt(source->file, source->given, source->piece, piece);
    if (piece == 0) {
      // A read error: the end, as the library's own input ends a file that stops short.
      source->given = source->size;
      return NextPiece(library);
    }
    source->manager.next_input_byte = source->piece;
  } else {
    source->manager.next_input_byte = source->bytes + source->given;
  }
  source->manager.bytes_in_buffer = piece;
  source->given += piece;
  return TRUE;
}

void SkipInPieces(j_decompress_ptr library, long count) {
  jpeg_source_mgr& manager = *library->src;
  while (count > 0) {
    if (manager.bytes_in_buffer == 0) NextPiece(library);
    size_t skipped = std::min(static_cast<size_t>(count), manager.bytes_in_buffer);
    manager.next_input_byte += skipped;
    manager.bytes_in_buffer -= skipped;
    count -= static_cast<long>(skipped);
  }
}

void UsePieces(j_decompress_ptr library, PieceSource* source, const uint8_t* bytes, size_t size,
               const InputFile* file = nullptr) {
  source->manager = jpeg_source_mgr{};
  source->manager.init_source = StartPieces;
  source->manager.fill_input_buffer = NextPiece;
  source->manager.skip_input_data = SkipInPieces;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = EndPieces;
  source->bytes = bytes;
  source->file = file;
  source->size = size;
  source->given = 0;
  source->rows = nullptr;
  library->src = &source->manager;
}

struct StripeWork {
  const jpeg_decompress_struct* library;
  const InputFile* file;
  uint64_t file_size;
  std::vector<uint8_t> bytes;  // with restart markers, the whole file
  const FileLayout* layout;
  bool grey;  // the picture is grey (CMYK rows are turned into grey)
  BITMAPINFOHEADER* header;
  uint32_t mcu_columns, mcu_rows, mcu_height, period, interval;
  // No restart markers: the rows' entry points, where they could be found; else every stripe
  // reads the whole file, the library skipping the rows above its own (decoding their
  // entropy-coded data, but nothing more).
  const ScanEntries* entries;
  bool skipping;
  std::vector<uint32_t> first_rows;  // each stripe's first row of MCUs; then the last one's end
  std::atomic<bool> failed{false};
  std::atomic<bool> stop{false};       // the caller has been asked to stop
  std::atomic<uint32_t> rows_done{0};  // output rows written into the picture
};

// The file's headers for the stripe that decodes rows [first, end) of MCUs: the frame's height
// cut to them.
std::vector<uint8_t> StripeHeaders(const StripeWork& work, uint32_t first, uint32_t end) {
  const FileLayout& layout = *work.layout;
  uint32_t top = first * work.mcu_height;
  uint32_t bottom = std::min(end * work.mcu_height, work.library->image_height);
  std::vector<uint8_t> stream(work.bytes.begin(), work.bytes.begin() + layout.data_start);
  stream[layout.height_field] = static_cast<uint8_t>((bottom - top) >> 8);
  stream[layout.height_field + 1] = static_cast<uint8_t>(bottom - top);
  return stream;
}

// With restart markers, the whole stream of the stripe that decodes rows [first, end) of MCUs.
std::vector<uint8_t> StripeStream(const StripeWork& work, uint32_t first, uint32_t end) {
  const std::vector<uint8_t>& bytes = work.bytes;
  const FileLayout& layout = *work.layout;
  std::vector<uint8_t> stream = StripeHeaders(work, first, end);
  uint64_t first_interval = uint64_t{first} * work.mcu_columns / work.interval;
  uint64_t last_interval = (uint64_t{end} * work.mcu_columns - 1) / work.interval;
  size_t data = stream.size();
  stream.insert(stream.end(), bytes.begin() + layout.starts[first_interval],
                bytes.begin() + layout.ends[last_interval]);
  for (uint64_t i = first_interval; i < last_interval; ++i)
    stream[data + (layout.ends[i] - layout.starts[first_interval]) + 1] =
        RestartMarker(static_cast<uint32_t>(i - first_interval));
  stream.insert(stream.end(), {0xFF, EOI_MARKER});
  return stream;
}

// The whole file in `bytes`; false when it cannot be read or held.
bool ReadWholeFile(const InputFile* file, uint64_t size, std::vector<uint8_t>* bytes) {
  try {
    bytes->resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return ReadInputFileAt(file, 0, bytes->data(), bytes->size()) == bytes->size();
}

// What a stripe decodes: rows [first, end) of MCUs are its own, rows [context_first,
// context_end) are read.
struct StripeRange {
  uint32_t first, end, context_first, context_end;
};

// Runs the stripe's decompressor over its stream; false on any warning or error. Everything it
// reads after the library may have jumped back is in records that the jump leaves alone.
bool RunStripe(StripeWork& work, const StripeRange& range, const std::vector<uint8_t>& stream,
               RowsData* rows, jpeg_decompress_struct* library, LibraryErrors* errors,
               PieceSource* source, bool* created) {
  if (setjmp(errors->escape) != 0) return false;
  jpeg_create_decompress(library);
  *created = true;
  if (work.skipping)
    UsePieces(library, source, nullptr, work.file_size, work.file);
  else
    UsePieces(library, source, stream.data(), stream.size());
  source->rows = rows;
  if (jpeg_read_header(library, TRUE) != JPEG_HEADER_OK) return false;
  // The whole picture's output colours and scale.
  library->out_color_space = work.library->out_color_space;
  library->scale_num = work.library->scale_num;
  library->scale_denom = work.library->scale_denom;
  jpeg_start_decompress(library);
  // Output rows of the stripe's stream: its own begin after the context above and end before
  // the context below, or with the picture.
  uint32_t row_height = work.mcu_height / library->scale_denom;
  bool last = range.end == work.mcu_rows;
  RowTarget target{work.header, work.grey, (range.first - range.context_first) * row_height,
                   last ? library->output_height : (range.end - range.context_first) * row_height,
                   static_cast<long>(range.context_first * row_height)};
  RowScratch scratch = MakeRowScratch(library);
  if (work.skipping && target.keep > 0) jpeg_skip_scanlines(library, target.keep);
  JDIMENSION counted = target.keep;
  // A warning here, or another stripe's failure, fails the stripes at once: the picture is then
  // decoded again on one thread, and the rest of this stripe would be work for nothing.
  while (!work.stop && !work.failed && ReadSomeRows(library, target, scratch)) {
    if (errors->manager.num_warnings != 0) return false;
    if (library->output_scanline <= counted) continue;
    work.rows_done.fetch_add(library->output_scanline - counted, std::memory_order_relaxed);
    counted = library->output_scanline;
  }
  if (work.stop || work.failed) return false;
  // The last stripe ends as the whole decode does, reading on to the end-of-image marker, which
  // warns of anything between the data and it.
  if (last) jpeg_finish_decompress(library);
  return errors->manager.num_warnings == 0;
}

// Decodes stripe `index` into the picture; false on any warning or error.
bool DecodeStripe(StripeWork& work, size_t index) {
  StripeRange range;
  range.first = work.first_rows[index];
  range.end = work.first_rows[index + 1];
  range.context_first = range.first == 0 || work.skipping ? 0 : range.first - work.period;
  range.context_end = std::min(range.end + 1, work.mcu_rows);
  // Streams of their own: from the rows' entry points made as they are read, behind the
  // headers; with restart markers made whole.
  std::vector<uint8_t> stream;
  RowsData rows;
  bool made = work.entries != nullptr;
  if (made) {
    stream = StripeHeaders(work, range.context_first, range.context_end);
    if (!rows.Start(*work.entries, range.context_first, range.context_end)) return false;
  } else if (!work.skipping) {
    stream = StripeStream(work, range.context_first, range.context_end);
  }
  jpeg_decompress_struct library{};
  LibraryErrors errors;
  library.err = UseLibraryErrors(&errors);
  PieceSource source;
  bool created = false;
  bool sound =
      RunStripe(work, range, stream, made ? &rows : nullptr, &library, &errors, &source, &created);
  if (created) jpeg_destroy_decompress(&library);
  return sound;
}

// The calling thread's part with progress to show: the share of rows done, every few
// milliseconds while the stripes decode; a show that says stop stops them.
void ShowStripesDone(StripeWork* work, const BITMAPINFOHEADER* header,
                     const StripeProgress& progress) {
  uint32_t rows = static_cast<uint32_t>(std::abs(header->biHeight));
  uint64_t done = work->rows_done.load(std::memory_order_relaxed);
  int step = static_cast<int>(std::min<uint64_t>(1024, done * 1024 / std::max<uint32_t>(rows, 1)));
  if (!progress.show(progress.context, step)) work->stop = true;
}

// Without restart markers: the rows' entry points of the file, where their memory fits within
// what the stripes may take beside the picture (8 MiB and 2 MiB a thread). The file's bytes are
// kept up to its scan's data, for the stripes' headers.
bool FindEntryPoints(const jpeg_decompress_struct& library, const InputFile* file, uint64_t size,
                     uint32_t columns, uint32_t rows, int threads, std::vector<uint8_t>* bytes,
                     FileLayout* layout, ScanEntries* entries) {
  uint64_t allowance = (uint64_t{8} + 2 * static_cast<uint64_t>(threads)) << 20;
  if (EntryPointsMemory(size, uint64_t{columns} * rows) > allowance ||
      !ReadWholeFile(file, size, bytes) || !FindHeaders(*bytes, layout) ||
      !TakeScanData(bytes->data() + layout->data_start, bytes->size() - layout->data_start,
                    entries))
    return false;
  bytes->resize(layout->data_start);
  bytes->shrink_to_fit();
  return FindScanEntries(library, columns, rows, threads, entries);
}

// Each stripe's first row of MCUs, at rows where a restart interval begins, for up to `count`
// stripes of at least MIN_STRIPE_ROWS rows.
std::vector<uint32_t> StripeRows(uint32_t rows, uint32_t period, uint32_t count) {
  std::vector<uint32_t> firsts;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t first = static_cast<uint32_t>(uint64_t{rows} * i / count) / period * period;
    if (firsts.empty() || first >= firsts.back() + std::max(MIN_STRIPE_ROWS, period))
      firsts.push_back(first);
  }
  firsts.push_back(rows);
  return firsts;
}

}  // namespace

StripesEnd DecodeInStripes(const jpeg_decompress_struct& library, const InputFile* file, bool grey,
                           int threads, BITMAPINFOHEADER* header, const StripeProgress& progress) {
  if (threads < 2 || library.progressive_mode || library.arith_code ||
      library.comps_in_scan != library.num_components)
    return StripesEnd::NOT_STRIPED;
  // One component's scan is of single blocks; its MCU rows are those of a 1 x 1 component.
  if (library.num_components == 1 &&
      (library.comp_info[0].h_samp_factor != 1 || library.comp_info[0].v_samp_factor != 1))
    return StripesEnd::NOT_STRIPED;
  uint32_t mcu_width = 8 * library.max_h_samp_factor, mcu_height = 8 * library.max_v_samp_factor;
  uint32_t columns = (library.image_width + mcu_width - 1) / mcu_width;
  uint32_t rows = (library.image_height + mcu_height - 1) / mcu_height;
  uint32_t interval = library.restart_interval;
  bool skipping = interval == 0;
  // Rows of MCUs that begin an interval come every `period` rows; without restart markers a
  // stripe may begin at any row.
  uint32_t period = skipping ? 1 : interval / std::gcd(interval, columns);
  uint32_t count = std::min<uint32_t>(threads, rows / std::max(MIN_STRIPE_ROWS, period));
  if (count < 2) return StripesEnd::NOT_STRIPED;

  StripeWork work;
  work.library = &library;
  work.file = file;
  work.file_size = InputFileSize(file);
  if (work.file_size == 0) return StripesEnd::NOT_STRIPED;
  FileLayout layout;
  ScanEntries entries;
  work.entries = nullptr;
  if (!skipping) {
    size_t intervals = (uint64_t{columns} * rows + interval - 1) / interval;
    if (!ReadWholeFile(file, work.file_size, &work.bytes) || !FindHeaders(work.bytes, &layout) ||
        !FindIntervals(work.bytes, intervals, &layout))
      return StripesEnd::NOT_STRIPED;
  } else if (FindEntryPoints(library, file, work.file_size, columns, rows, threads, &work.bytes,
                             &layout, &entries)) {
    work.entries = &entries;
    skipping = false;
  } else {
    work.bytes = {};
  }
  work.layout = &layout;
  work.grey = grey;
  work.header = header;
  work.mcu_columns = columns;
  work.mcu_rows = rows;
  work.mcu_height = mcu_height;
  work.period = period;
  work.interval = interval;
  work.skipping = skipping;
  work.first_rows = StripeRows(rows, period, count);
  size_t stripes = work.first_rows.size() - 1;
  if (stripes < 2) return StripesEnd::NOT_STRIPED;
  // Each stripe's stream starts a row above its own, where the data must be writable from zero
  // predictors; where it is not, the stripes skip instead.
  if (work.entries != nullptr) {
    for (size_t i = 1; i < stripes && work.entries != nullptr; ++i)
      if (!RowStartWritable(entries, work.first_rows[i] - 1)) work.entries = nullptr;
    if (work.entries == nullptr) {
      work.skipping = true;
      work.bytes = {};
    }
  }

  // The stripes as the pieces of one job, the next stripe to whichever thread is free. With
  // progress to show, the calling thread only follows them, the window served once at the start
  // however soon the stripes are done.
  auto decode_stripe = [&work](size_t index) {
    if (!work.failed && !work.stop && !DecodeStripe(work, index)) work.failed = true;
  };
  if (progress.show != nullptr) {
    if (!progress.show(progress.context, 1)) work.stop = true;
    FanOutFollowed(stripes, threads, decode_stripe, std::chrono::milliseconds(15),
                   [&] { ShowStripesDone(&work, header, progress); });
  } else {
    FanOut(stripes, threads, decode_stripe);
  }
  if (work.stop) return StripesEnd::STOPPED;
  return work.failed ? StripesEnd::NOT_STRIPED : StripesEnd::DECODED;
}
