// The scan driver: restart intervals and the MCU loop.
#pragma once

#include <cstdint>

int DecodeScan();
int DecodeMcuRun(uint32_t count);
void DecodeMcu();
void ResetInterval();
