// Decoding untrusted bytes with a check of the result, shared by the fuzz target and the tests
// that replay what it found: every decode gives a picture whose header is the one a frame of the
// file asks for, or a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The name under which the bytes are decoded; the messages quote it.
extern const char CHECKED_PATH[];

// The segments of the parallel decodes.
constexpr uint32_t SEGMENT_BYTES = 64;

struct CheckedOutcome {
  bool picture = false;
  std::string message;  // the decoder's message when there is no picture
  uint64_t hash = 0;    // a hash of the picture's block
  std::string end;      // where the writers and the input cursor stood afterwards
  std::string fault;    // empty when the decode passed the check
};

// Decodes the bytes once with these options and checks the result.
CheckedOutcome CheckedDecode(const uint8_t* data, size_t size, uint8_t grey_only,
                             uint8_t size_mode);

// Decodes the bytes in true colour, in colour and in grey, at full and at half size, and turns
// each picture as the file's EXIF orientation says; also reads the bytes as the EXIF data of an
// APP1 segment. Every decode must give a picture whose header matches what the decode says of
// it, or a message. Returns the first fault found, or an empty text.
std::string CheckTrueColour(const uint8_t* data, size_t size);

// Decodes the bytes in colour and in grey, at full and at half size, with Kestrix's decoder and
// in true colour (CheckTrueColour). Returns the first fault found, or an empty text. Grey output
// changes which blocks are reconstructed, never which bits are read, so the grey and the colour
// decode of one size must end alike. The colour decodes are made once more with the bit-by-bit
// entropy reader alone, and once more on three threads with every scan cut into segments of
// SEGMENT_BYTES bytes (so that small inputs split too); each must give the same picture or the
// same message, the parallel decode ending where the sequential one does.
std::string CheckAllOptions(const uint8_t* data, size_t size);
