// SPDX-License-Identifier: MIT
// Basic handle types shared by the decoder, the shell and the platform backends.
#pragma once

#include <cstdint>

// A window of the platform layer. The decoder only passes it on to the progress routine.
struct Window;
using HWND = Window*;

// A memory block of the platform layer, named by its handle and locked to reach its bytes.
struct MemoryBlock;
using HLOCAL = MemoryBlock*;
using HGLOBAL = MemoryBlock*;
