// SPDX-License-Identifier: MIT
#include "truecolour/file_source.h"

namespace {

// The library's pieces, as djpeg's input gives them (INPUT_BUF_SIZE of jdatasrc.c), and the
// reads of the file, a whole number of pieces.
constexpr size_t PIECE = 4096;
constexpr size_t READ = 16 * PIECE;

FileSource* SourceOf(j_decompress_ptr library) {
  return reinterpret_cast<FileSource*>(library->src);
}

void StartSource(j_decompress_ptr library) {
  SourceOf(library)->started = false;
  SourceOf(library)->ended = false;
}

boolean FillBuffer(j_decompress_ptr library) {
  FileSource* source = SourceOf(library);
  if (source->given == source->read) {
    source->read = ReadInputFile(source->file, source->buffer, READ);
    source->given = 0;
  }
  if (source->read == 0) {
    if (!source->started) ERREXIT(library, JERR_INPUT_EMPTY);
    WARNMS(library, JWRN_JPEG_EOF);
    source->ended = true;
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
  }
  size_t count = source->read - source->given < PIECE ? source->read - source->given : PIECE;
  source->started = true;
  source->manager.next_input_byte = source->buffer + source->given;
  source->manager.bytes_in_buffer = count;
  source->given += count;
  return TRUE;
}

// Passes over `count` bytes. A skip beyond the end of the file stops at the end-of-image marker
// put in its place, which the library then reads: a segment that claims more bytes than the file
// holds costs one warning, not one for every two bytes that it claims.
void SkipBytes(j_decompress_ptr library, long count) {
  if (count <= 0) return;
  FileSource* source = SourceOf(library);
  jpeg_source_mgr& manager = source->manager;
  auto remaining = static_cast<size_t>(count);
  while (remaining > manager.bytes_in_buffer) {
    remaining -= manager.bytes_in_buffer;
    FillBuffer(library);
    if (source->ended) return;
  }
  manager.next_input_byte += remaining;
  manager.bytes_in_buffer -= remaining;
}

void EndSource(j_decompress_ptr) {}

}  // namespace

void UseFileSource(j_decompress_ptr library, FileSource* source, InputFile* file) {
  source->file = file;
  source->buffer = static_cast<JOCTET*>(
      (*library->mem->alloc_small)(reinterpret_cast<j_common_ptr>(library), JPOOL_PERMANENT, READ));
  source->read = source->given = 0;
  source->started = false;
  source->ended = false;
  source->manager.init_source = StartSource;
  source->manager.fill_input_buffer = FillBuffer;
  source->manager.skip_input_data = SkipBytes;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = EndSource;
  source->manager.next_input_byte = nullptr;
  source->manager.bytes_in_buffer = 0;
  library->src = &source->manager;
}
