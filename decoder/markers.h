// SPDX-License-Identifier: MIT
// The JPEG marker codes (ITU T.81 Table B.1): the byte after 0xFF that names a marker. Only the
// ones that this program reads or names are here.
#pragma once

#include <cstdint>

constexpr uint8_t SOF0_MARKER = 0xC0;  // start of frame, baseline DCT
constexpr uint8_t SOF1_MARKER = 0xC1;  // start of frame, extended sequential DCT
constexpr uint8_t DHT_MARKER = 0xC4;   // define Huffman tables
constexpr uint8_t JPG_MARKER = 0xC8;   // reserved for JPEG extensions
constexpr uint8_t DAC_MARKER = 0xCC;   // define arithmetic coding conditioning
constexpr uint8_t RST0_MARKER = 0xD0;  // restart with modulo 8 count 0; RST1 to RST7 follow
constexpr uint8_t SOI_MARKER = 0xD8;   // start of image
constexpr uint8_t EOI_MARKER = 0xD9;   // end of image
constexpr uint8_t SOS_MARKER = 0xDA;   // start of scan
constexpr uint8_t DQT_MARKER = 0xDB;   // define quantisation tables
constexpr uint8_t DNL_MARKER = 0xDC;   // define number of lines
constexpr uint8_t DRI_MARKER = 0xDD;   // define restart interval
constexpr uint8_t APP0_MARKER = 0xE0;  // application segments APP0 to APP15
constexpr uint8_t APP1_MARKER = 0xE1;  // EXIF data
constexpr uint8_t APP15_MARKER = 0xEF;
constexpr uint8_t COM_MARKER = 0xFE;  // comment

// Whether the code after an FF in a scan's entropy-coded data ends the data: a marker other than
// a restart marker (00 makes a stuffed pair, FF is a fill byte before a marker's code).
constexpr bool EndsEntropyData(uint8_t code) {
  return code != 0x00 && code != 0xFF && (code < RST0_MARKER || code > RST0_MARKER + 7);
}

// RSTm with m = i mod 8: the marker in front of restart interval i + 1.
constexpr uint8_t RestartMarker(uint32_t i) {
  return static_cast<uint8_t>(RST0_MARKER + (i & 7));
}
