// Readers of the marker segments. Each starts with the cursor on the segment's length field
// and returns 0 or -1 (after reporting).
#pragma once

int ReadFrameHeader();
int ReadQuantTables();
int ReadHuffmanTables();
int ReadRestartInterval();
int ReadComment();
int SkipAppSegment();
int ReadScanHeader();
