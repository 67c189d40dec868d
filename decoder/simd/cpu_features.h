// SPDX-License-Identifier: MIT
// The instruction sets that the fast paths may use, settled once per process. Setting the
// environment variable KESTRIX_BASELINE (to anything) keeps the decoder on the baseline x86-64
// paths, so that both can be tested on one machine.
#pragma once

// True when the processor has AVX2 (with BMI2) and the baseline paths are not forced.
bool UseAvx2Paths();
