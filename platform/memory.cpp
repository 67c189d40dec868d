#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

struct MemoryBlock {
  size_t size;
  int locks;
  unsigned char* bytes;
};

namespace {

long successes_left = 0;
long failures_left = 0;
long requests = 0;
long blocks_in_use = 0;
size_t bytes_in_use = 0;

// Counts the request and says whether the failure hook lets it through.
bool RequestAllowed() {
  ++requests;
  if (successes_left > 0) {
    --successes_left;
    return true;
  }
  if (failures_left > 0) {
    --failures_left;
    return false;
  }
  return true;
}

MemoryBlock* NewBlock(unsigned flags, size_t bytes) {
  if (bytes == 0 || !RequestAllowed()) return nullptr;
  auto* block = static_cast<MemoryBlock*>(std::malloc(sizeof(MemoryBlock)));
  if (block == nullptr) return nullptr;
  // Blocks are always zero-filled: calloc costs nothing extra for large blocks, and the bytes
  // that nobody writes are then the same from one run to the next.
  (void)flags;
  block->bytes = static_cast<unsigned char*>(std::calloc(bytes, 1));
  if (block->bytes == nullptr) {
    std::free(block);
    return nullptr;
  }
  block->size = bytes;
  block->locks = 0;
  ++blocks_in_use;
  bytes_in_use += bytes;
  return block;
}

MemoryBlock* ResizeBlock(MemoryBlock* block, size_t bytes) {
  if (block == nullptr || bytes == 0 || !RequestAllowed()) return nullptr;
  auto* resized = static_cast<unsigned char*>(std::realloc(block->bytes, bytes));
  if (resized == nullptr) return nullptr;
  if (bytes > block->size) std::memset(resized + block->size, 0, bytes - block->size);
  bytes_in_use = bytes_in_use - block->size + bytes;
  block->bytes = resized;
  block->size = bytes;
  return block;
}

MemoryBlock* FreeBlock(MemoryBlock* block) {
  if (block == nullptr) return nullptr;
  --blocks_in_use;
  bytes_in_use -= block->size;
  std::free(block->bytes);
  std::free(block);
  return nullptr;
}

void* LockBlock(MemoryBlock* block) {
  if (block == nullptr) return nullptr;
  ++block->locks;
  return block->bytes;
}

bool UnlockBlock(MemoryBlock* block) {
  if (block == nullptr || block->locks == 0) return false;
  --block->locks;
  return block->locks > 0;
}

}  // namespace

HLOCAL LocalAlloc(unsigned flags, size_t bytes) {
  return NewBlock(flags, bytes);
}
HLOCAL LocalReAlloc(HLOCAL block, size_t bytes, unsigned) {
  return ResizeBlock(block, bytes);
}
void* LocalLock(HLOCAL block) {
  return LockBlock(block);
}
bool LocalUnlock(HLOCAL block) {
  return UnlockBlock(block);
}
HLOCAL LocalFree(HLOCAL block) {
  return FreeBlock(block);
}
size_t LocalSize(HLOCAL block) {
  return block ? block->size : 0;
}

HGLOBAL GlobalAlloc(unsigned flags, size_t bytes) {
  return NewBlock(flags, bytes);
}
void* GlobalLock(HGLOBAL block) {
  return LockBlock(block);
}
bool GlobalUnlock(HGLOBAL block) {
  return UnlockBlock(block);
}
HGLOBAL GlobalFree(HGLOBAL block) {
  return FreeBlock(block);
}
size_t GlobalSize(HGLOBAL block) {
  return block ? block->size : 0;
}

void FailAllocations(long successes, long failures) {
  successes_left = successes;
  failures_left = failures;
}
void FailNextAllocations(long failures) {
  FailAllocations(0, failures);
}
long AllocationRequests() {
  return requests;
}
long BlocksInUse() {
  return blocks_in_use;
}
size_t BytesInUse() {
  return bytes_in_use;
}
