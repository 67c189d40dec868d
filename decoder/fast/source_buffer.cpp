// SPDX-License-Identifier: MIT
#include "decoder/fast/source_buffer.h"

#include <cstring>

SourceBuffer MakeSourceBuffer(const InputFile* file, uint8_t* bytes, size_t capacity) {
  std::memset(bytes + capacity, 0, SOURCE_SLACK);
  return SourceBuffer{file, bytes, capacity, 0, 0, false, SOURCE_FIRST_READ};
}

void MoveSourceTo(SourceBuffer* s, uint64_t offset) {
  size_t kept = 0;
  if (offset >= s->base && offset < s->base + s->length) {
    kept = static_cast<size_t>(s->base + s->length - offset);
    std::memmove(s->bytes, s->bytes + (offset - s->base), kept);
  }
  s->base = offset;
  size_t got = kept;
  if (kept < s->capacity && !(kept > 0 && s->at_end)) {
    size_t asked = s->capacity - kept < s->next_read ? s->capacity - kept : s->next_read;
    size_t read = ReadInputFileAt(s->file, offset + kept, s->bytes + kept, asked);
    got += read;
    s->at_end = read < asked;
    if (s->next_read < s->capacity) s->next_read *= 2;
  }
  s->length = got;
  std::memset(s->bytes + got, 0, SOURCE_SLACK);
}

void ClearSource(SourceBuffer* s) {
  s->length = 0;
  s->at_end = false;
  s->next_read = SOURCE_FIRST_READ;
}

bool SourceHolds(const SourceBuffer& s, uint64_t offset, size_t ahead) {
  if (offset < s.base) return false;
  uint64_t end = s.base + s.length;
  return offset + ahead <= end || (s.at_end && offset <= end);
}
