// SPDX-License-Identifier: MIT
#include "truecolour/entry_points.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "decoder/markers.h"
#include "platform/core/fan_out.h"

namespace {

constexpr int FAST_BITS = 9;
// The fewest bytes of data a piece is given: fewer cost more in threads than they save.
constexpr size_t PIECE_BYTES_MIN = size_t{32} << 10;

// A failed MCU this close to the data's end is taken for the end (the padding after the last
// MCU, or bytes beyond it): the piece stops there, keeping its run.
constexpr uint64_t END_BITS = 64;

// ---- The data as bits ----

// The 64 bits from `bit` on (data is followed by 8 zero bytes, so any bit up to its end may be
// read: the decodes below read no further than that).
uint64_t BitsAt(const uint8_t* data, uint64_t bit) {
  uint64_t word;
  std::memcpy(&word, data + (bit >> 3), sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word << (bit & 7);
}

// Takes the stuffed zero bytes out of the data from `data` on, up to its first marker, which must
// be the end of image (fill bytes before it allowed). False for any other marker or none.
bool Unstuff(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  out->clear();
  out->reserve(size + 8);
  size_t at = 0;
  while (at < size) {
    const void* found = std::memchr(data + at, 0xFF, size - at);
    size_t end = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data) : size;
    out->insert(out->end(), data + at, data + end);
    if (end + 1 >= size) return false;
    if (data[end + 1] == 0x00) {
      out->push_back(0xFF);
      at = end + 2;
      continue;
    }
    size_t marker = end + 1;
    while (marker < size && data[marker] == 0xFF) ++marker;
    if (marker >= size || data[marker] != EOI_MARKER) return false;
    out->insert(out->end(), 8, 0);
    return true;
  }
  return false;
}

// ---- Huffman codes ----

// The table's decoding and writing from the file's counts and symbols; false for counts that
// make no prefix code.
bool MakeTable(const JHUFF_TBL& file_table, CodeTable* table) {
  std::memset(table, 0, sizeof *table);
  int symbol = 0;
  uint32_t code = 0;
  for (int length = 1; length <= 16; ++length) {
    int count = file_table.bits[length];
    table->value_offset[length] = symbol - static_cast<int32_t>(code);
    for (int i = 0; i < count; ++i, ++symbol, ++code) {
      if (symbol >= 256 || code >= (uint32_t{1} << length)) return false;
      uint8_t value = file_table.huffval[symbol];
      table->values[symbol] = value;
      table->code[value] = static_cast<uint16_t>(code);
      table->length[value] = static_cast<uint8_t>(length);
      if (length <= FAST_BITS) {
        uint32_t first = code << (FAST_BITS - length);
        for (uint32_t j = 0; j < (uint32_t{1} << (FAST_BITS - length)); ++j)
          table->fast[first + j] = static_cast<uint16_t>(length << 8 | value);
      }
    }
    table->max_code[length] = count > 0 ? static_cast<int32_t>(code) - 1 : -1;
    code <<= 1;
  }
  return true;
}

// Decodes the code at `*bit`; -1 for a code of none of the table's, or at a bit beyond the
// data's `bits`.
int DecodeSymbol(const CodeTable& table, const uint8_t* data, uint64_t bits, uint64_t* bit) {
  if (*bit > bits) return -1;
  uint64_t ahead = BitsAt(data, *bit);
  uint16_t fast = table.fast[ahead >> (64 - FAST_BITS)];
  if (fast != 0) {
    *bit += fast >> 8;
    return fast & 0xFF;
  }
  for (int length = FAST_BITS + 1; length <= 16; ++length) {
    auto code = static_cast<int32_t>(ahead >> (64 - length));
    if (code <= table.max_code[length]) {
      *bit += length;
      return table.values[code + table.value_offset[length]];
    }
  }
  return -1;
}

// A difference of `size` bits as the scan writes it.
int32_t Extend(uint32_t bits, int size) {
  if (size == 0) return 0;
  return bits < (uint32_t{1} << (size - 1)) ? static_cast<int32_t>(bits) - (1 << size) + 1
                                            : static_cast<int32_t>(bits);
}

// One block's codes from `*bit`: its DC difference into `*difference`, the AC codes passed over.
// False where a code is none of its table's, a run passes the block's end or the codes pass the
// data's `bits`.
bool SkimBlock(const CodeTable& dc, const CodeTable& ac, const uint8_t* data, uint64_t bits,
               uint64_t* bit, int32_t* difference) {
  int size = DecodeSymbol(dc, data, bits, bit);
  if (size < 0 || size > 11 || *bit > bits) return false;
  *difference = Extend(size ? static_cast<uint32_t>(BitsAt(data, *bit) >> (64 - size)) : 0, size);
  *bit += size;
  for (int k = 1; k < 64;) {
    int symbol = DecodeSymbol(ac, data, bits, bit);
    if (symbol < 0) return false;
    int run = symbol >> 4, extra = symbol & 15;
    if (extra == 0) {
      if (run != 15) return true;  // the end of the block
      k += 16;
      if (k > 64) return false;
      continue;
    }
    k += run;
    if (k > 63) return false;
    *bit += extra;
    ++k;
  }
  return true;
}

// One MCU's codes from `*bit`, its DC differences added to `dc`. False as SkimBlock, or where it
// passes the data's end.
bool SkimMcu(const ScanShape& shape, const uint8_t* data, uint64_t bits, uint64_t* bit,
             int64_t* dc) {
  for (int block = 0; block < shape.blocks; ++block) {
    int32_t difference;
    if (!SkimBlock(*shape.dc[block], *shape.ac[block], data, bits, bit, &difference)) return false;
    dc[shape.component[block]] += difference;
  }
  return *bit <= bits;
}

// ---- The pieces ----

struct McuStart {
  uint64_t bit;
  int64_t dc[4];
};

// A piece's decode: the MCUs it began at bits [from, to), and where it stood after them.
struct Piece {
  uint64_t from = 0, to = 0;
  std::vector<McuStart> starts;
  McuStart after{};
};

// Decodes the piece from its first bit, as if an MCU began there; where a code fails, it tries
// again from the next bit, and forgets the MCUs before: its starts are one unbroken run of MCUs,
// each beginning where the one before ended, and `after` is where the last ended. (A true MCU
// does not fail; where one does, the joining fails there too.)
void DecodePiece(const ScanEntries& entries, Piece* piece) {
  McuStart now{piece->from, {}};
  while (now.bit < piece->to) {
    McuStart next = now;
    if (SkimMcu(entries.shape, entries.data.data(), entries.bits, &next.bit, next.dc)) {
      piece->starts.push_back(now);
      now = next;
    } else if (entries.bits - now.bit < END_BITS) {
      break;  // the data's end: what the run holds stands
    } else {
      piece->starts.clear();
      ++now.bit;
    }
  }
  piece->after = now;
}

void DecodePieces(const ScanEntries& entries, std::vector<Piece>* pieces) {
  FanOut(pieces->size(), static_cast<int>(pieces->size()),
         [&entries, pieces](size_t i) { DecodePiece(entries, &(*pieces)[i]); });
}

// Whether the DC predictors stay well within an int, as the library sums the differences, with
// room for those of one MCU more: beyond that what the library makes of them is its own affair.
bool WithinLibraryRange(const McuStart& start) {
  constexpr int64_t LIMIT = INT32_MAX - 10 * 2047;
  for (int64_t value : start.dc)
    if (value > LIMIT || value < -LIMIT) return false;
  return true;
}

// The true decode as it joins the pieces: the MCU it stands at, its bit and predictors.
struct TrueDecode {
  uint64_t mcu = 0;
  McuStart at{};
};

void NoteRow(ScanEntries* entries, uint32_t columns, uint64_t mcu, const McuStart& start) {
  if (mcu % columns != 0 || mcu / columns >= entries->rows.size()) return;
  RowEntry& row = entries->rows[mcu / columns];
  row.bit = start.bit;
  std::copy(start.dc, start.dc + 4, row.dc);
}

// Joins piece after piece to the true decode; false where the data holds fewer MCUs than
// `total`, more than their bits and padding, DC predictors beyond an int's range, or a true
// MCU's codes fail.
bool JoinPieces(ScanEntries* entries, const std::vector<Piece>& pieces, uint32_t columns,
                uint64_t total) {
  TrueDecode decode;
  bool in_range = true;
  for (const Piece& piece : pieces) {
    size_t next = 0;
    while (decode.at.bit < piece.to && decode.mcu < total) {
      while (next < piece.starts.size() && piece.starts[next].bit < decode.at.bit) ++next;
      if (next < piece.starts.size() && piece.starts[next].bit == decode.at.bit) {
        // In step: the piece's MCUs from here are true, up to the picture's last.
        const McuStart& base = piece.starts[next];
        auto true_start = [&](const McuStart& start) {
          McuStart adjusted = start;
          for (int c = 0; c < 4; ++c) adjusted.dc[c] = decode.at.dc[c] + (start.dc[c] - base.dc[c]);
          if (!WithinLibraryRange(adjusted)) in_range = false;
          return adjusted;
        };
        uint64_t first = decode.mcu;
        size_t taken = std::min<uint64_t>(piece.starts.size() - next, total - first);
        for (size_t i = 0; i < taken; ++i)
          NoteRow(entries, columns, first + i, true_start(piece.starts[next + i]));
        decode.mcu = first + taken;
        decode.at = true_start(next + taken < piece.starts.size() ? piece.starts[next + taken]
                                                                  : piece.after);
        break;
      }
      NoteRow(entries, columns, decode.mcu, decode.at);
      if (!WithinLibraryRange(decode.at)) in_range = false;
      if (!SkimMcu(entries->shape, entries->data.data(), entries->bits, &decode.at.bit,
                   decode.at.dc))
        return false;
      ++decode.mcu;
    }
  }
  // Bytes beyond the last MCU's own make the library warn by how many of them it passes over,
  // which depends on where they stand in its input: such a file is left to another way.
  return in_range && decode.mcu == total && entries->bits - decode.at.bit < 8;
}

// The scan's blocks and tables; false where the library holds no table for a component.
bool MakeShape(const jpeg_decompress_struct& library, ScanEntries* entries) {
  ScanShape& shape = entries->shape;
  shape = ScanShape{};
  entries->tables.assign(2 * NUM_HUFF_TBLS, CodeTable{});
  shape.components = library.comps_in_scan;
  if (shape.components > 4) return false;
  for (int c = 0; c < library.comps_in_scan; ++c) {
    const jpeg_component_info* component = library.cur_comp_info[c];
    // The scan header's numbers are the file's, not yet checked by the library.
    if (component == nullptr || component->dc_tbl_no < 0 || component->dc_tbl_no >= NUM_HUFF_TBLS ||
        component->ac_tbl_no < 0 || component->ac_tbl_no >= NUM_HUFF_TBLS)
      return false;
    const JHUFF_TBL* dc = library.dc_huff_tbl_ptrs[component->dc_tbl_no];
    const JHUFF_TBL* ac = library.ac_huff_tbl_ptrs[component->ac_tbl_no];
    CodeTable* dc_table = &entries->tables[component->dc_tbl_no];
    CodeTable* ac_table = &entries->tables[NUM_HUFF_TBLS + component->ac_tbl_no];
    if (dc == nullptr || ac == nullptr || !MakeTable(*dc, dc_table) || !MakeTable(*ac, ac_table))
      return false;
    int blocks =
        library.comps_in_scan == 1 ? 1 : component->h_samp_factor * component->v_samp_factor;
    for (int b = 0; b < blocks; ++b) {
      if (shape.blocks == 10) return false;
      shape.component[shape.blocks] = static_cast<uint8_t>(c);
      shape.dc[shape.blocks] = dc_table;
      shape.ac[shape.blocks] = ac_table;
      ++shape.blocks;
    }
  }
  return shape.blocks > 0;
}

// ---- Writing the data again ----

// Bits written into a stream, with a zero byte stuffed after each 0xFF.
class BitWriter {
 public:
  BitWriter(std::vector<uint8_t>* stream, HeldBits* held) : stream_(stream), held_(held) {}
  // The low `count` bits of `value`, count up to 32.
  void Put(uint32_t value, int count) {
    if (count == 0) return;
    held_->buffer = held_->buffer << count | (value & ((uint64_t{1} << count) - 1));
    held_->count += count;
    while (held_->count >= 8) {
      held_->count -= 8;
      auto byte = static_cast<uint8_t>(held_->buffer >> held_->count);
      stream_->push_back(byte);
      if (byte == 0xFF) stream_->push_back(0x00);
    }
  }
  // Bits [from, to) of the data.
  void Copy(const uint8_t* data, uint64_t from, uint64_t to) {
    for (; from + 32 <= to; from += 32) Put(static_cast<uint32_t>(BitsAt(data, from) >> 32), 32);
    int rest = static_cast<int>(to - from);
    if (rest > 0) Put(static_cast<uint32_t>(BitsAt(data, from) >> (64 - rest)), rest);
  }
  // One bits up to the next whole byte, as a scan's data ends.
  void PadToByte() {
    if (held_->count > 0) Put(0xFF, 8 - held_->count);
  }

 private:
  std::vector<uint8_t>* stream_;
  HeldBits* held_;
};

// The bits that write `difference` as a DC difference (its size's code, then its bits); false
// where the table has no code for its size.
bool PutDifference(const CodeTable& table, int64_t difference, BitWriter* writer) {
  uint64_t magnitude = static_cast<uint64_t>(difference < 0 ? -difference : difference);
  int size = 0;
  while (size < 16 && (magnitude >> size) != 0) ++size;
  if (size > 11 || table.length[size] == 0) return false;
  writer->Put(table.code[size], table.length[size]);
  auto bits = static_cast<uint32_t>(difference < 0 ? difference - 1 : difference);
  writer->Put(bits, size);
  return true;
}

// The first MCU of a row from zero predictors: each component's first DC difference written
// again, everything else as it was; `*end` is where the MCU ends in the data. False where a
// table cannot write a difference.
bool WriteFirstMcu(const ScanEntries& entries, const RowEntry& entry, BitWriter* writer,
                   uint64_t* end) {
  const uint8_t* data = entries.data.data();
  const ScanShape& shape = entries.shape;
  uint64_t bit = entry.bit;
  bool seen[4] = {};
  for (int block = 0; block < shape.blocks; ++block) {
    int component = shape.component[block];
    uint64_t start = bit;
    int32_t difference;
    if (!SkimBlock(*shape.dc[block], *shape.ac[block], data, entries.bits, &bit, &difference) ||
        bit > entries.bits)
      return false;
    if (seen[component]) {
      writer->Copy(data, start, bit);
      continue;
    }
    seen[component] = true;
    // Where the block's AC codes begin: after its DC code and bits, decoded again.
    uint64_t ac = start;
    int size = DecodeSymbol(*shape.dc[block], data, entries.bits, &ac);
    ac += size;
    int64_t from_zero = entry.dc[component] + difference;
    if (!PutDifference(*shape.dc[block], from_zero, writer)) return false;
    writer->Copy(data, ac, bit);
  }
  *end = bit;
  return true;
}

}  // namespace

bool TakeScanData(const uint8_t* data, size_t size, ScanEntries* entries) {
  if (!Unstuff(data, size, &entries->data)) return false;
  entries->bits = uint64_t{entries->data.size() - 8} * 8;
  return true;
}

bool FindScanEntries(const jpeg_decompress_struct& library, uint32_t columns, uint32_t rows,
                     int threads, ScanEntries* entries) {
  if (columns == 0 || rows == 0 || entries->data.size() < 8 || !MakeShape(library, entries))
    return false;
  size_t count = std::clamp<size_t>((entries->data.size() - 8) / PIECE_BYTES_MIN, 1,
                                    static_cast<size_t>(std::max(threads, 1)));
  std::vector<Piece> pieces(count);
  for (size_t i = 0; i < count; ++i) {
    pieces[i].from = entries->bits * i / count;
    pieces[i].to = entries->bits * (i + 1) / count;
  }
  DecodePieces(*entries, &pieces);
  entries->rows.assign(rows, RowEntry{});
  return JoinPieces(entries, pieces, columns, uint64_t{columns} * rows);
}

uint64_t EntryPointsMemory(uint64_t file_bytes, uint64_t mcus) {
  // The file and its data without stuffing, then that data and the pieces' MCU starts, then that
  // data and the stripes' streams (together about the data again).
  return std::max(2 * file_bytes, file_bytes + mcus * sizeof(McuStart));
}

bool RowStartWritable(const ScanEntries& entries, uint32_t row) {
  RowsData data;
  return row < entries.rows.size() && data.Start(entries, row, row + 1);
}

bool RowsData::Start(const ScanEntries& entries, uint32_t first, uint32_t end) {
  entries_ = &entries;
  stop_ = end < entries.rows.size() ? entries.rows[end].bit : entries.bits;
  first_.clear();
  held_ = HeldBits{};
  BitWriter writer(&first_, &held_);
  done_ = !WriteFirstMcu(entries, entries.rows[first], &writer, &bit_);
  return !done_;
}

bool RowsData::More(size_t bytes, std::vector<uint8_t>* out) {
  if (done_) return false;
  out->insert(out->end(), first_.begin(), first_.end());
  first_.clear();
  uint64_t to = stop_ > bit_ ? std::min<uint64_t>(stop_, bit_ + uint64_t{bytes} * 8) : bit_;
  BitWriter writer(out, &held_);
  writer.Copy(entries_->data.data(), bit_, to);
  bit_ = to;
  if (bit_ >= stop_) {
    writer.PadToByte();
    done_ = true;
  }
  return true;
}
