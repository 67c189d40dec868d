// SPDX-License-Identifier: MIT
// The progress routine that the decoder calls after each finished MCU row but the last, with
// the output row that the next MCU row ends on (`remaining`) and the output height (`total`).
// It may run any pending user-interface work before it returns to the decoder.
//
// Each program supplies its own: the viewer's shell, the command-line decoder, the tests.
#pragma once

#include "platform/core/types.h"

void ProgressPump(HWND window, int remaining, int total);

// Stopping a decode: the program asks (from ProgressPump, or from any thread), and the decode
// under way gives up at its next progress point, frees what it made and fails with
// STOPPED_MESSAGE. A decode forgets an earlier request when it starts.
inline constexpr char STOPPED_MESSAGE[] = "%s: the decode was stopped\n";
void RequestDecodeStop();
bool DecodeStopRequested();
void ForgetDecodeStop();
