// The scan driver: restart intervals and the MCU loop.
#pragma once

#include <cstdint>

int DecodeScan();
// The scan's MCUs from the point where `mcu` of them are done, with the bit reader, the DC
// predictors and the writers' position as they stand there. At a restart interval's boundary,
// `fresh` tells whether the interval's marker has been taken (the bit reader then stands on the
// interval's first byte) or is still to be checked. DecodeScan is DecodeScanFrom (0, true).
int DecodeScanFrom(uint32_t mcu, bool fresh);
// ResetInterval, then up to `count` MCUs, each decoded and written; DecodeMcus without the reset.
// Both take the fast reader while it is in use.
int DecodeMcuRun(uint32_t count);
int DecodeMcus(uint32_t count);
// One MCU's blocks through the bit-by-bit reader.
void DecodeMcu();
void ResetInterval();
