// SPDX-License-Identifier: MIT
// Decoding untrusted bytes with a check of the result, shared by the fuzz target and the tests
// that replay what it found: every decode gives a picture whose header is the one a frame of the
// file asks for, or a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The name under which the bytes are decoded; the messages quote it.
extern const char CHECKED_PATH[];

// The segments of the parallel decodes: an eighth of the input, and no fewer bytes than this, so
// that small inputs split too while a worker's skim to its first sync point stays short.
constexpr uint32_t SMALLEST_SEGMENT_BYTES = 64;

struct CheckedOutcome {
  bool picture = false;
  std::string message;            // the decoder's message when there is no picture
  uint64_t hash = 0;              // a hash of the picture's block
  int32_t width = 0, height = 0;  // the picture's size
  std::string end;                // where the writers and the input cursor stood afterwards
  std::string fault;              // empty when the decode passed the check
};

// Decodes the bytes once with these options and checks the result.
CheckedOutcome CheckedDecode(const uint8_t* data, size_t size, uint8_t grey_only,
                             uint8_t size_mode);

// The checks of the fuzz targets, each returning the first fault found or an empty text.

// Kestrix's decoder: the bytes in colour and in grey, at full and at half size. Grey output
// changes which blocks are reconstructed, never which bits are read, so the grey and the colour
// decode of one size must end alike; the colour decodes are made once more with the bit-by-bit
// entropy reader alone, which must give the same picture or the same message, and leave the
// writers and the input where the fast path leaves them.
std::string CheckKestrixDecoder(const uint8_t* data, size_t size);

// The parallel decode: in colour at full and at half size, on three threads with every scan cut
// into segments of an eighth of the input (at least SMALLEST_SEGMENT_BYTES), against the sequential
// decoder: the same picture or the same message, ending where the sequential one does.
std::string CheckParallelDecoder(const uint8_t* data, size_t size);

// True colour: the bytes in colour and in grey, at full and at half size, each picture turned as
// the file's EXIF orientation says; and the bytes as the EXIF data of an APP1 segment, for the
// orientation and the information panel's details. Every decode must give a picture whose
// header matches what the decode says of it, or a message.
std::string CheckTrueColour(const uint8_t* data, size_t size);

// All three, as the regression tests replay the fixtures.
std::string CheckAllOptions(const uint8_t* data, size_t size);

// The memory that a fuzz target lets one input's decodes take for a picture: a few bytes of
// input may claim a picture of gigabytes, whose filling would take the fuzzer's time without
// reaching any code that a small picture does not (the refusals of large pictures are reached
// from their headers, and tested on their own). A larger picture fails as out of memory.
constexpr size_t FUZZ_PICTURE_BYTES = size_t{256} << 10;
