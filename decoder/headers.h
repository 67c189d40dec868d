// Readers of the marker segments. Each starts with the cursor on the segment's length field
// and returns 0 or -1 (after reporting).
#pragma once

#include <cstdint>

int ReadFrameHeader();
int ReadQuantTables();
int ReadHuffmanTables();
int ReadRestartInterval();
int ReadComment();
int SkipAppSegment();
int ReadScanHeader();

// The segments that may stand on either side of the frame header (APPn, DHT, DAC, DQT, DRI and
// COM), by their marker code; any other code is a stray marker.
int HandleTableMarker(uint8_t code);
