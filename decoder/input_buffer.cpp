// SPDX-License-Identifier: MIT
#include "decoder/input_buffer.h"

#include <cstring>

#include "decoder/decoder_state.h"
#include "decoder/markers.h"
#include "platform/core/memory.h"
#include "platform/core/progress.h"

void* LockLocalBlock(HLOCAL* slot, long size) {
  if (*slot != nullptr) LocalUnlock(*slot);
  if (size <= 0) {
    *slot = LocalFree(*slot);
    return nullptr;
  }
  if (*slot == nullptr) {
    *slot = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, static_cast<size_t>(size));
  } else if (LocalSize(*slot) != static_cast<size_t>(size)) {
    HLOCAL resized = LocalReAlloc(*slot, static_cast<size_t>(size), LMEM_MOVEABLE);
    if (resized == nullptr) LocalFree(*slot);
    *slot = resized;
  }
  if (*slot == nullptr) return nullptr;
  void* bytes = LocalLock(*slot);
  std::memset(bytes, 0, static_cast<size_t>(size));
  return bytes;
}

void FreeLocalBlocks(OwnedBlocks* blocks) {
  auto free_slot = [](HLOCAL* slot) {
    if (*slot == nullptr) return;
    LocalUnlock(*slot);
    *slot = LocalFree(*slot);
  };
  free_slot(&blocks->input_block);
  free_slot(&blocks->block_buffer_block);
  free_slot(&blocks->comment_block);
  for (int i = 0; i < HUFFMAN_SLOTS; ++i) {
    free_slot(&blocks->symbol_blocks[i]);
    free_slot(&blocks->length_blocks[i]);
    free_slot(&blocks->code_blocks[i]);
  }
}

namespace {

// Asks the file for a whole buffer. A short read marks the end of the file.
void ReadIntoBuffer(Decode& decoder) {
  InputBuffer& in = decoder.scan.input_buffer;
  size_t got = ReadInputFile(decoder.call.input_file, in.start, INPUT_BUFFER_SIZE);
  in.at_eof = got < static_cast<size_t>(INPUT_BUFFER_SIZE) ? 1 : 0;
  in.end = in.start + got;
  in.start_offset = in.next_read;
  in.next_read += got;
  ++in.refills;
}

}  // namespace

int OpenInputBuffer(Decode& decoder) {
  InputBuffer& in = decoder.scan.input_buffer;
  in.start = static_cast<uint8_t*>(LockLocalBlock(&decoder.blocks.input_block, INPUT_BUFFER_SIZE));
  if (in.start == nullptr) {
    in.cursor = in.end = nullptr;
    ReportOutOfMemory(decoder);
    return -1;
  }
  in.cursor = in.start;
  in.next_read = 0;
  ReadIntoBuffer(decoder);
  return 0;
}

uint64_t InputOffset(const Decode& decoder, const uint8_t* byte) {
  const InputBuffer& in = decoder.scan.input_buffer;
  return in.start_offset + static_cast<uint64_t>(byte - in.start);
}

int PlaceInputBuffer(Decode& decoder, uint64_t offset) {
  InputBuffer& in = decoder.scan.input_buffer;
  uint64_t piece = offset - offset % INPUT_BUFFER_SIZE;
  if (!SeekInputFile(decoder.call.input_file, piece)) return -1;
  in.next_read = piece;
  ReadIntoBuffer(decoder);
  if (offset - piece >= static_cast<uint64_t>(in.end - in.start)) return -1;
  in.cursor = in.start + (offset - piece);
  return 0;
}

int RefillBuffer(Decode& decoder) {
  InputBuffer& in = decoder.scan.input_buffer;
  if (in.at_eof) {
    ReportUnexpectedEof(decoder);
    return -1;
  }
  in.cursor = in.start;
  ReadIntoBuffer(decoder);
  if (in.cursor == in.end) {
    ReportUnexpectedEof(decoder);
    return -1;
  }
  return 0;
}

uint8_t ReadByte(Decode& decoder) {
  InputBuffer& in = decoder.scan.input_buffer;
  if (in.cursor == in.end) return 0;
  uint8_t byte = *in.cursor++;
  // The refill after the last byte of a buffer is eager: the end of the file is reported
  // together with its last byte.
  if (in.cursor == in.end) RefillBuffer(decoder);
  return byte;
}

uint16_t ReadWord(Decode& decoder) {
  uint16_t upper = ReadByte(decoder);
  return static_cast<uint16_t>((upper << 8) | ReadByte(decoder));
}

void ReadNibbles(Decode& decoder, uint8_t* upper, uint8_t* lower) {
  uint8_t byte = ReadByte(decoder);
  *upper = byte >> 4;
  *lower = byte & 0x0F;
}

namespace {

// Takes the byte at the cursor, refilling first when the buffer is used up. False when the
// input has ended.
bool TakeByte(Decode& decoder, uint8_t* byte) {
  InputBuffer& in = decoder.scan.input_buffer;
  if (in.cursor == in.end && RefillBuffer(decoder) != 0) return false;
  *byte = *in.cursor++;
  return true;
}

// Passes over the bytes before the next 0xFF and takes it: a buffer at a time, at memory speed,
// so that a search through a long file (one of zeros) costs no more than reading it; the decode
// told to stop ends it at the next buffer, as a search is no progress point of its own. False
// when the input ends first, or the decode is to stop (reported).
bool TakeNextFF(Decode& decoder) {
  InputBuffer& in = decoder.scan.input_buffer;
  for (;;) {
    if (in.cursor != in.end) {
      auto* found = static_cast<uint8_t*>(
          std::memchr(in.cursor, 0xFF, static_cast<size_t>(in.end - in.cursor)));
      if (found != nullptr) {
        in.cursor = found + 1;
        return true;
      }
      in.cursor = in.end;
    }
    if (StopAsked(decoder.call.progress)) {
      ReportStopped(decoder);
      return false;
    }
    if (RefillBuffer(decoder) != 0) return false;
  }
}

}  // namespace

uint8_t NextMarker(Decode& decoder) {
  InputBuffer& in = decoder.scan.input_buffer;
  for (;;) {
    uint8_t byte;
    if (!TakeNextFF(decoder)) return 0;
    do {
      if (!TakeByte(decoder, &byte)) return 0;
    } while (byte == 0xFF);
    // An EOI that is the file's last byte is still delivered, with the end reported.
    if (in.cursor == in.end && RefillBuffer(decoder) != 0) return byte == EOI_MARKER ? byte : 0;
    if (byte != 0x00) return byte;  // FF 00 is stuffed data, not a marker
  }
}
