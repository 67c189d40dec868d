// SPDX-License-Identifier: MIT
#include "decoder/huffman.h"

#include "decoder/decoder_state.h"
#include "decoder/fast/huffman_lookup.h"
#include "decoder/input_buffer.h"
#include "decoder/markers.h"

int DeriveHuffmanTable(Decode& decoder, int slot, const uint8_t counts[17], int total) {
  long list_bytes = (static_cast<long>(total) + 1) * 2;
  auto* lengths =
      static_cast<uint16_t*>(LockLocalBlock(&decoder.blocks.length_blocks[slot], list_bytes));
  auto* codes =
      static_cast<uint16_t*>(LockLocalBlock(&decoder.blocks.code_blocks[slot], list_bytes));
  if (lengths == nullptr || codes == nullptr) {
    ReportOutOfMemory(decoder);
    return -1;
  }

  int k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < counts[length]; ++i) lengths[k++] = static_cast<uint16_t>(length);
  }
  lengths[k] = 0;

  // Canonical codes, T.81 Figure C.2, in 16-bit arithmetic.
  k = 0;
  uint16_t code = 0;
  uint16_t size = lengths[0];
  for (;;) {
    while (lengths[k] == size) {
      codes[k] = code++;
      ++k;
    }
    if (lengths[k] == 0) break;
    while (lengths[k] != size) {
      code = static_cast<uint16_t>(code << 1);
      ++size;
    }
  }

  HuffmanTable& table = decoder.frame.huffman_tables[slot];
  int j = 0;
  for (int length = 1; length <= 16; ++length) {
    if (counts[length] == 0) {
      table.first_index[length] = table.min_code[length] = table.max_code[length] = -1;
      continue;
    }
    table.first_index[length] = j;
    table.min_code[length] = codes[j];
    j += counts[length] - 1;
    table.max_code[length] = codes[j];
    ++j;
  }
  MarkHuffmanLookupStale(decoder, slot);
  return 0;
}

void SelectHuffmanTable(Decode& decoder, int slot) {
  decoder.scan.current_table = &decoder.frame.huffman_tables[slot];
}

namespace {

// Steps the cursor to the next byte, refilling at the buffer's end. False when the file ended.
bool AdvanceEntropyCursor(Decode& decoder) {
  InputBuffer& in = decoder.scan.input_buffer;
  ++in.cursor;
  if (in.cursor == in.end) {
    RefillBuffer(decoder);
    if (in.cursor == in.end) return false;
  }
  return true;
}

}  // namespace

int NextEntropyByte(Decode& decoder) {
  InputBuffer& in = decoder.scan.input_buffer;
  decoder.scan.bit_mask = 0x80;
  // Past the end of the file there is no current byte: every further bit is 0.
  decoder.scan.current_byte = 0;
  if (in.cursor == in.end) return 0;
  if (decoder.scan.fresh_byte) {
    decoder.scan.fresh_byte = 0;
  } else if (!AdvanceEntropyCursor(decoder)) {
    return 0;
  }
  if (*in.cursor != 0xFF) {
    decoder.scan.current_byte = *in.cursor;
    return 0;
  }
  if (!AdvanceEntropyCursor(decoder)) return 0;
  uint8_t next = *in.cursor;
  if (next == 0x00) {
    // Stuffed zero: the byte becomes the data byte 0xFF, in the buffer too.
    *in.cursor = 0xFF;
    decoder.scan.current_byte = 0xFF;
    return 0;
  }
  // DNL is not processed; its code byte is taken as data. Any other marker is stray, and the
  // bits asked for later in the same MCU come from its code byte onwards.
  decoder.scan.current_byte = next;
  if (next == DNL_MARKER) return 0;
  ReportStrayMarker(decoder, next);
  return -1;
}

uint8_t DecodeHuffmanSymbol(Decode& decoder) {
  const HuffmanTable& table = *decoder.scan.current_table;
  int32_t code = 0;
  for (int length = 1; length <= 16; ++length) {
    if (decoder.scan.bit_mask == 0 && NextEntropyByte(decoder) != 0) return 0;
    code = 2 * code + ((decoder.scan.current_byte & decoder.scan.bit_mask) != 0 ? 1 : 0);
    decoder.scan.bit_mask >>= 1;
    int symbol = MatchCode(table, length, code);
    if (symbol >= 0) return static_cast<uint8_t>(symbol);
  }
  // Sixteen bits that match no code (damaged data, or a table that leaves codes unused): the
  // search ends there and delivers 0, which ends the block as the safest value.
  return 0;
}

uint16_t ReceiveBits(Decode& decoder, uint8_t count) {
  uint16_t value = 0;
  for (; count > 0; --count) {
    if (decoder.scan.bit_mask == 0 && NextEntropyByte(decoder) != 0) return 0;
    value = static_cast<uint16_t>((value << 1) |
                                  ((decoder.scan.current_byte & decoder.scan.bit_mask) ? 1 : 0));
    decoder.scan.bit_mask >>= 1;
  }
  return value;
}
