// SPDX-License-Identifier: MIT
// The sequential decoder's fast path: the MCUs of a scan decoded on the calling thread through the
// fast reader over a buffer of the file of its own (mcu_run.h), with the 1.1 decoder's writers,
// and the restart markers between the intervals found as the 1.1 decoder's search finds them.
// Wherever an MCU does not stand, or a marker is not simply the one expected, the fast path puts
// the 1.1 decoder where it stopped, for that decoder to take the next step its own way (with
// whatever message it gives); behind that step the fast path goes on. So the pictures, the
// messages, the progress and where the decoder ends are the 1.1 decoder's.
#pragma once

#include <cstdint>

#include "decoder/fast/mcu_plan.h"
#include "decoder/fast/source_buffer.h"
#include "output/writers.h"
#include "platform/core/local_objects.h"

struct Decode;

struct FastScan {
  LocalObjects<unsigned char> buffer;
  SourceBuffer source;
  McuPlan plan;
  McuWriter* writer;
  alignas(16) int16_t scratch[64];  // where the coefficients go that nothing reads
};

// Readies the fast path for the current scan. False when it cannot serve it: the fast reader is
// switched off, there is no memory for its buffer, or the file cannot be read at an offset (a
// pipe); the 1.1 decoder then decodes the whole scan.
bool StartFastScan(Decode& decoder, FastScan* scan);

// Decodes from where the 1.1 decoder stands, after `*mcu` MCUs (`*fresh`: at the start of an
// interval whose marker it has taken), as far as the fast path goes, and puts the 1.1 decoder
// there, with `*mcu` and `*fresh` updated. Returns 1 when the scan is done (its last MCU taken, or
// a writer ended the picture), 0 when the 1.1 decoder is to take the next step, -1 when the
// decode was stopped after a writer's progress or the file no longer holds what the fast path read
// (reported as its early end).
int RunFastScan(Decode& decoder, FastScan* scan, uint32_t* mcu, bool* fresh);

// Test hook: false leaves every scan to the 1.1 decoder alone.
void UseFastHuffman(bool use);
bool FastHuffmanInUse();
