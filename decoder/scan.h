// SPDX-License-Identifier: MIT
// The scan driver: restart intervals and the MCU loop.
#pragma once

#include <cstdint>

struct Decode;

int DecodeScan(Decode& decoder);
// The scan's MCUs from the point where `mcu` of them are done, with the bit reader, the DC
// predictors and the writers' position as they stand there. At a restart interval's boundary,
// `fresh` tells whether the interval's marker has been taken (the bit reader then stands on the
// interval's first byte) or is still to be checked. DecodeScan is DecodeScanFrom (0, true). The
// fast path (decoder/fast/fast_scan.h) takes every MCU it can, the 1.1 decoder the rest.
int DecodeScanFrom(Decode& decoder, uint32_t mcu, bool fresh);
// The fast path's lookups of the Huffman slots that the scan header names, built where stale.
void UpdateScanLookups(Decode& decoder);
// One MCU's blocks through the bit-by-bit reader.
void DecodeMcu(Decode& decoder);
void ResetInterval(Decode& decoder);
