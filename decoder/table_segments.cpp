// SPDX-License-Identifier: MIT
// DQT, DHT, DRI, COM and APPn segments.
#include "decoder/decoder_state.h"
#include "decoder/headers.h"
#include "decoder/huffman.h"
#include "decoder/input_buffer.h"
#include "decoder/markers.h"
#include "decoder/zigzag.h"

namespace {

// Slot of a DHT class-and-number byte: DC tables 0x00..0x03 in slots 0..3, AC tables
// 0x10..0x13 in slots 4..7; -1 for any other byte.
int HuffmanSlot(uint8_t class_and_number) {
  if (class_and_number < 0x04) return class_and_number;
  if (class_and_number >= 0x10 && class_and_number < 0x14) return class_and_number - 12;
  return -1;
}

int ReadOneHuffmanTable(Decode& decoder, int16_t* remaining) {
  uint8_t class_and_number = ReadByte(decoder);
  uint8_t counts[17] = {};
  int total = 0;
  for (int length = 1; length <= 16; ++length) {
    counts[length] = ReadByte(decoder);
    total += counts[length];
  }
  if (decoder.ErrorFlag) return -1;
  int slot = HuffmanSlot(class_and_number);
  if (slot < 0) {
    ReportFunnyTable(decoder);
    return -1;
  }

  HuffmanTable& table = decoder.frame.huffman_tables[slot];
  decoder.frame.huffman_defined[slot] = 0;
  auto* symbols = static_cast<uint8_t*>(LockLocalBlock(&decoder.blocks.symbol_blocks[slot], total));
  table.symbols = symbols;
  table.symbol_count = static_cast<uint16_t>(symbols != nullptr ? total : 0);
  if (symbols == nullptr) {
    ReportOutOfMemory(decoder);
    return -1;
  }
  for (int i = 0; i < total; ++i) symbols[i] = ReadByte(decoder);
  if (decoder.ErrorFlag) return -1;

  *remaining = static_cast<int16_t>(*remaining - (total + 17));
  if (DeriveHuffmanTable(decoder, slot, counts, total) != 0) return -1;
  decoder.frame.huffman_defined[slot] = 1;
  return 0;
}

}  // namespace

int ReadQuantTables(Decode& decoder) {
  uint16_t length = ReadWord(decoder);
  if (decoder.ErrorFlag) return -1;
  auto remaining = static_cast<int16_t>(length - 2);
  while (remaining > 0) {
    uint8_t precision, number;
    ReadNibbles(decoder, &precision, &number);
    if (decoder.ErrorFlag) return -1;
    if (number >= QUANT_SLOTS) {
      ReportFunnyTable(decoder);
      return -1;
    }
    QuantTable& table = decoder.frame.quant_tables[number];
    if (precision != 0) {
      for (int k = 0; k < 64; ++k) table.factors[ZIGZAG_ORDER[k]] = ReadWord(decoder);
      remaining = static_cast<int16_t>(remaining - 129);
    } else {
      for (int k = 0; k < 64; ++k) table.factors[ZIGZAG_ORDER[k]] = ReadByte(decoder);
      remaining = static_cast<int16_t>(remaining - 65);
    }
    if (decoder.ErrorFlag) return -1;
    decoder.frame.quant_defined[number] = 1;
  }
  return 0;
}

int ReadHuffmanTables(Decode& decoder) {
  uint16_t length = ReadWord(decoder);
  if (decoder.ErrorFlag) return -1;
  auto remaining = static_cast<int16_t>(length - 2);
  while (remaining > 0) {
    if (ReadOneHuffmanTable(decoder, &remaining) != 0) return -1;
  }
  return 0;
}

int ReadRestartInterval(Decode& decoder) {
  ReadWord(decoder);  // length, not checked
  decoder.frame.restart_interval = ReadWord(decoder);
  return decoder.ErrorFlag ? -1 : 0;
}

int ReadComment(Decode& decoder) {
  uint16_t length = ReadWord(decoder);
  if (decoder.ErrorFlag) return -1;
  // The block holds the text and its terminating zero; a length below 2 asks for no block.
  long size = static_cast<long>(length) - 1;
  auto* text = static_cast<char*>(LockLocalBlock(&decoder.blocks.comment_block, size));
  if (text == nullptr) {
    decoder.frame.comment_text = nullptr;
    ReportOutOfMemory(decoder);
    return -1;
  }
  long count = size - 1;
  for (long i = 0; i < count; ++i) text[i] = static_cast<char>(ReadByte(decoder));
  text[count] = '\0';
  decoder.frame.comment_text = text;
  return decoder.ErrorFlag ? -1 : 0;
}

int SkipAppSegment(Decode& decoder) {
  uint16_t length = ReadWord(decoder);
  auto count = static_cast<uint16_t>(length - 2);
  for (unsigned i = 0; i < count; ++i) ReadByte(decoder);
  return decoder.ErrorFlag ? -1 : 0;
}

int HandleTableMarker(Decode& decoder, uint8_t code) {
  if (code >= APP0_MARKER && code <= APP15_MARKER) return SkipAppSegment(decoder);
  switch (code) {
    case DHT_MARKER:
      return ReadHuffmanTables(decoder);
    case DAC_MARKER:
      return 0;  // its contents are passed over by the next search
    case DQT_MARKER:
      return ReadQuantTables(decoder);
    case DRI_MARKER:
      return ReadRestartInterval(decoder);
    case COM_MARKER:
      return ReadComment(decoder);
    default:
      ReportStrayMarker(decoder, code);
      return -1;
  }
}
