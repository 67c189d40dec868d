// SPDX-License-Identifier: MIT
#include "platform/core/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

struct MemoryBlock {
  size_t size;
  int locks;
  int holders;  // GlobalFree frees the bytes once the last holder lets go (GlobalShare)
  unsigned char* bytes;
  size_t mapped;  // bytes mapped for a large global block, else 0
  bool huge;      // the mapping asks for huge pages
  bool global;
};

namespace {

// Blocks are made and freed on any thread (a picture decoded in the background): the counts are
// atomic, and the failure hook's two counts change together under its lock.
std::mutex hook_lock;
long successes_left = 0;
long failures_left = 0;
std::atomic<size_t> largest_allowed{SIZE_MAX};
std::atomic<long> requests{0};
std::atomic<long> blocks_in_use{0};
std::atomic<long> global_blocks_in_use{0};
std::atomic<size_t> bytes_in_use{0};

// Counts the request and says whether the failure hook lets it through.
bool RequestAllowed() {
  ++requests;
  std::lock_guard<std::mutex> hold(hook_lock);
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

// Blocks from this size up (pictures, and the parallel decode's buffers) are mapped by themselves
// in whole huge pages, and the system is asked to back them with huge pages: writing a 12 MB
// picture then takes a few page faults instead of some three thousand, which cost more than the
// decoding of many of its rows. Where the system has no huge pages the mapping works as any
// other.
constexpr size_t HUGE_PAGE = size_t{2} << 20;
constexpr size_t MAPPED_BLOCK_MIN = HUGE_PAGE;

// Zero-filled bytes, aligned to a huge page and backed by huge pages if `huge`; null when the
// system has no room.
unsigned char* MapBlock(size_t mapped, bool huge) {
  // Room to align the start; the parts before and after the aligned range are given back.
  size_t spare = mapped + HUGE_PAGE;
  void* area = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(area);
  uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  if (aligned > start) munmap(area, aligned - start);
  size_t after = start + spare - (aligned + mapped);
  if (after > 0) munmap(reinterpret_cast<void*>(aligned + mapped), after);
  if (huge) madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
  return reinterpret_cast<unsigned char*>(aligned);
}

// The mapping of the large block freed last, kept for the next block that it holds (a picture
// after a picture of its size), whose fresh pages would cost the system their zeroing and a
// fault each. At most one is kept, and only up to SPARE_MAPPING_MAX: beyond that, zeroing it on
// one thread costs more than the faults of fresh pages spread over the decode's threads.
constexpr size_t SPARE_MAPPING_MAX = size_t{64} << 20;
struct SpareMapping {
  std::mutex lock;
  unsigned char* bytes = nullptr;
  size_t mapped = 0;
  bool huge = false;
} spare_mapping;

// Keeps a freed block's mapping as the spare, giving back the one kept before.
void KeepSpare(unsigned char* bytes, size_t mapped, bool huge) {
  if (mapped > SPARE_MAPPING_MAX) {
    munmap(bytes, mapped);
    return;
  }
  std::lock_guard<std::mutex> hold(spare_mapping.lock);
  if (spare_mapping.bytes != nullptr) munmap(spare_mapping.bytes, spare_mapping.mapped);
  spare_mapping.bytes = bytes;
  spare_mapping.mapped = mapped;
  spare_mapping.huge = huge;
}

// The spare mapping, zero-filled, for a block of `size` mapped bytes that it holds without
// wasting half of itself; else null.
unsigned char* TakeSpare(size_t size, bool huge, size_t* mapped) {
  unsigned char* bytes;
  {
    std::lock_guard<std::mutex> hold(spare_mapping.lock);
    if (spare_mapping.bytes == nullptr || spare_mapping.huge != huge ||
        spare_mapping.mapped < size || spare_mapping.mapped / 2 > size)
      return nullptr;
    bytes = spare_mapping.bytes;
    *mapped = spare_mapping.mapped;
    spare_mapping.bytes = nullptr;
  }
  std::memset(bytes, 0, size);
  return bytes;
}

// Gives a block's bytes back: a mapping becomes the spare.
void ReleaseBytes(unsigned char* bytes, size_t mapped, bool huge) {
  if (mapped != 0)
    KeepSpare(bytes, mapped, huge);
  else
    std::free(bytes);
}

// The zero-filled bytes of a block: mapped by themselves from MAPPED_BLOCK_MIN up (`*mapped` is
// then the mapping's size, else 0). Null when the system has no room.
unsigned char* AllocateBytes(size_t bytes, size_t* mapped, bool huge = true) {
  *mapped = 0;
  if (bytes >= MAPPED_BLOCK_MIN && bytes <= SIZE_MAX - 2 * HUGE_PAGE) {
    size_t size = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    if (unsigned char* spare = TakeSpare(size, huge, mapped)) return spare;
    unsigned char* bytes_mapped = MapBlock(size, huge);
    if (bytes_mapped != nullptr) *mapped = size;
    return bytes_mapped;
  }
  return static_cast<unsigned char*>(std::calloc(bytes, 1));
}

MemoryBlock* NewBlock(unsigned flags, size_t bytes, bool global) {
  if (bytes == 0 || !RequestAllowed() || bytes > largest_allowed) return nullptr;
  auto* block = static_cast<MemoryBlock*>(std::malloc(sizeof(MemoryBlock)));
  if (block == nullptr) return nullptr;
  // Blocks are always zero-filled: calloc costs nothing extra for large blocks, fresh mappings
  // are zero, and the bytes that nobody writes are then the same from one run to the next; of
  // the flags only GMEM_PLAIN_PAGES counts.
  block->bytes = AllocateBytes(bytes, &block->mapped, (flags & GMEM_PLAIN_PAGES) == 0);
  if (block->bytes == nullptr) {
    std::free(block);
    return nullptr;
  }
  block->size = bytes;
  block->locks = 0;
  block->holders = 1;
  block->huge = (flags & GMEM_PLAIN_PAGES) == 0;
  block->global = global;
  ++blocks_in_use;
  if (global) ++global_blocks_in_use;
  bytes_in_use += bytes;
  return block;
}

MemoryBlock* ResizeBlock(MemoryBlock* block, size_t bytes) {
  if (block == nullptr || bytes == 0 || !RequestAllowed() || bytes > largest_allowed)
    return nullptr;
  unsigned char* resized;
  size_t mapped = 0;
  if (block->mapped != 0 || bytes >= MAPPED_BLOCK_MIN) {
    // To or from a mapping: new bytes, with the old ones copied.
    resized = AllocateBytes(bytes, &mapped, block->huge);
    if (resized == nullptr) return nullptr;
    std::memcpy(resized, block->bytes, bytes < block->size ? bytes : block->size);
    ReleaseBytes(block->bytes, block->mapped, block->huge);
  } else {
    resized = static_cast<unsigned char*>(std::realloc(block->bytes, bytes));
    if (resized == nullptr) return nullptr;
    if (bytes > block->size) std::memset(resized + block->size, 0, bytes - block->size);
  }
  bytes_in_use += bytes;
  bytes_in_use -= block->size;
  block->bytes = resized;
  block->mapped = mapped;
  block->size = bytes;
  return block;
}

MemoryBlock* FreeBlock(MemoryBlock* block) {
  if (block == nullptr) return nullptr;
  // Holders let go on any thread: the last one frees.
  if (std::atomic_ref<int>(block->holders).fetch_sub(1, std::memory_order_acq_rel) > 1)
    return nullptr;
  --blocks_in_use;
  if (block->global) --global_blocks_in_use;
  bytes_in_use -= block->size;
  ReleaseBytes(block->bytes, block->mapped, block->huge);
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
  return NewBlock(flags, bytes, false);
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
  return NewBlock(flags, bytes, true);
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
HGLOBAL GlobalShare(HGLOBAL block) {
  if (block != nullptr)
    std::atomic_ref<int>(block->holders).fetch_add(1, std::memory_order_relaxed);
  return block;
}

void FailAllocations(long successes, long failures) {
  std::lock_guard<std::mutex> hold(hook_lock);
  successes_left = successes;
  failures_left = failures;
}
void RefuseBlocksOver(size_t bytes) {
  largest_allowed = bytes == 0 ? SIZE_MAX : bytes;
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
long GlobalBlocksInUse() {
  return global_blocks_in_use;
}
size_t BytesInUse() {
  return bytes_in_use;
}

void GiveLargeBlocksBack() {
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
}
