// SPDX-License-Identifier: MIT
// Memory blocks: the local blocks that the decoder keeps for itself and the global block that
// carries a picture from the decoder to the shell. Both come from the process heap, but for
// global blocks of 2 MiB and more (pictures), which are mapped by themselves, in huge pages
// unless GMEM_PLAIN_PAGES asks otherwise.
#pragma once

#include <cstddef>

#include "platform/core/types.h"

enum : unsigned {
  LMEM_FIXED = 0x00,
  LMEM_MOVEABLE = 0x02,
  LMEM_ZEROINIT = 0x40,
  GMEM_MOVEABLE = 0x02,
  GMEM_ZEROINIT = 0x40,
  // Kestrix's own: a large block mapped in ordinary pages, not huge ones, where gathering the
  // huge pages (the kernel compacting memory for them as they are first touched) can cost more
  // than they save.
  GMEM_PLAIN_PAGES = 0x8000,
};

// A request for 0 bytes, or one that the heap cannot satisfy, yields a null handle.
HLOCAL LocalAlloc(unsigned flags, size_t bytes);
// Resizes a block; on failure the block is left as it was and the result is null.
HLOCAL LocalReAlloc(HLOCAL block, size_t bytes, unsigned flags);
void* LocalLock(HLOCAL block);
bool LocalUnlock(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);  // null on success
size_t LocalSize(HLOCAL block);

HGLOBAL GlobalAlloc(unsigned flags, size_t bytes);
// For a program that runs long while large blocks come and go on many threads (the viewer's
// decoders, libjpeg-turbo's buffers): every block of 256 KiB or more is a mapping of its own,
// given back to the system when it is freed. The C library otherwise raises that threshold as
// such blocks are freed, and keeps what the threads' arenas freed (hurried browsing grew the
// viewer by some 50 MB over 4,000 steps; so, by 6 MB).
void GiveLargeBlocksBack();
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // null on success
size_t GlobalSize(HGLOBAL block);
// One more holder of the block, which GlobalFree then frees only once every holder has freed
// it (on any thread): a picture on the clipboard without a copy. Its bytes are to be read only
// while it is shared.
HGLOBAL GlobalShare(HGLOBAL block);

// Test hooks. After `successes` more allocations succeed, the next `failures` fail; every
// allocation request of the two kinds above counts (a resize too). FailNextAllocations(n) is
// FailAllocations(0, n); FailAllocations(0, 0) turns the hook off.
void FailAllocations(long successes, long failures);
void FailNextAllocations(long failures);
// Every request for more than `bytes` fails, as the heap would refuse it (0: none does): the fuzz
// targets keep a few bytes of input from making the decoder fill pictures of gigabytes.
void RefuseBlocksOver(size_t bytes);
// Requests made so far (successful or not), and what is allocated now.
long AllocationRequests();
long BlocksInUse();
// Of those, the global blocks: the pictures.
long GlobalBlocksInUse();
size_t BytesInUse();
