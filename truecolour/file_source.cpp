#include "truecolour/file_source.h"

namespace {

constexpr size_t PIECE = 1 << 16;

FileSource* SourceOf(j_decompress_ptr library) {
  return reinterpret_cast<FileSource*>(library->src);
}

void StartSource(j_decompress_ptr library) {
  SourceOf(library)->started = false;
}

boolean FillBuffer(j_decompress_ptr library) {
  FileSource* source = SourceOf(library);
  size_t count = ReadInputFile(source->file, source->buffer, PIECE);
  if (count == 0) {
    if (!source->started) ERREXIT(library, JERR_INPUT_EMPTY);
    WARNMS(library, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  }
  source->started = true;
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = count;
  return TRUE;
}

void SkipBytes(j_decompress_ptr library, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& manager = SourceOf(library)->manager;
  auto remaining = static_cast<size_t>(count);
  while (remaining > manager.bytes_in_buffer) {
    remaining -= manager.bytes_in_buffer;
    FillBuffer(library);
  }
  manager.next_input_byte += remaining;
  manager.bytes_in_buffer -= remaining;
}

void EndSource(j_decompress_ptr) {}

}  // namespace

void UseFileSource(j_decompress_ptr library, FileSource* source, InputFile* file) {
  source->file = file;
  source->buffer = static_cast<JOCTET*>((*library->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(library), JPOOL_PERMANENT, PIECE));
  source->started = false;
  source->manager.init_source = StartSource;
  source->manager.fill_input_buffer = FillBuffer;
  source->manager.skip_input_data = SkipBytes;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = EndSource;
  source->manager.next_input_byte = nullptr;
  source->manager.bytes_in_buffer = 0;
  library->src = &source->manager;
}
