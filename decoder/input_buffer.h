// SPDX-License-Identifier: MIT
// The 1000-byte input buffer, the byte, word and nibble readers, the marker search, and the
// routine through which the decoder obtains its own memory blocks.
#pragma once

#include <cstdint>

#include "platform/core/types.h"

struct Decode;
struct OwnedBlocks;

// Locks the block of `slot`, made zero-filled on first use and resized when asked for another
// size; its contents are cleared on every call, so a decode never depends on the one before.
// A size of 0 or less, or one that the heap cannot give, yields null and empties the slot.
void* LockLocalBlock(HLOCAL* slot, long size);
// Frees the blocks of every slot: at the end of the decode that they served.
void FreeLocalBlocks(OwnedBlocks* blocks);

int OpenInputBuffer(Decode& decoder);
int RefillBuffer(Decode& decoder);
// The file offset of a byte of the buffer.
uint64_t InputOffset(const Decode& decoder, const uint8_t* byte);
// Puts the buffer on the 1000-byte piece of the file that holds `offset`, as the reads from the
// file's start would have filled it, with the cursor on that byte. -1 when the file does not
// hold it (nothing is reported).
int PlaceInputBuffer(Decode& decoder, uint64_t offset);
uint8_t ReadByte(Decode& decoder);
uint16_t ReadWord(Decode& decoder);
void ReadNibbles(Decode& decoder, uint8_t* upper, uint8_t* lower);
// The next marker code (0x01 to 0xFE), or 0 when the input ended before one was found.
uint8_t NextMarker(Decode& decoder);
