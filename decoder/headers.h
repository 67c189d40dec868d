// SPDX-License-Identifier: MIT
// Readers of the marker segments. Each starts with the cursor on the segment's length field
// and returns 0 or -1 (after reporting).
#pragma once

#include <cstdint>

struct Decode;

// The sections of ITU T.81 that define each segment's fields.
int ReadFrameHeader(Decode& decoder);      // B.2.2 Frame header: P, Y, X, Nf, then Ci, Hi, Vi, Tqi
int ReadQuantTables(Decode& decoder);      // B.2.4.1 DQT: Pq, Tq and 64 Qk per table
int ReadHuffmanTables(Decode& decoder);    // B.2.4.2 DHT: Tc, Th, L1 to L16, then the Vi,j
int ReadRestartInterval(Decode& decoder);  // B.2.4.4 DRI: Ri
int ReadComment(Decode& decoder);          // B.2.4.5 COM: Cm
int SkipAppSegment(Decode& decoder);       // B.2.4.6 APPn: Api, passed over
int ReadScanHeader(Decode& decoder);  // B.2.3 Scan header: Ns, then Csj, Tdj, Taj; Ss, Se, Ah, Al

// The frame's 8x8 blocks across and down (blocks_across, blocks_down) from its size and layout:
// rounded up to whole blocks, and to an even count where the layout's MCU is two blocks wide or
// high.
void CountFrameBlocks(Decode& decoder);

// The segments that may stand on either side of the frame header (APPn, DHT, DAC, DQT, DRI and
// COM), by their marker code; any other code is a stray marker.
int HandleTableMarker(Decode& decoder, uint8_t code);
