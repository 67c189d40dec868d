// SPDX-License-Identifier: MIT
// A deterministic photo-like picture for the benchmarks and the exactness tests: a smooth sky,
// textured ground, hard-edged shapes and a little sensor noise. It uses integer arithmetic only,
// so every machine and compiler makes the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Samples of a width x height picture, rows top first, `channels` bytes per pixel (1 grey,
// 3 RGB).
std::vector<uint8_t> MakePhoto(int width, int height, int channels);

// Writes MakePhoto as a binary PGM (1 channel) or PPM (3 channels). False when it cannot.
bool WritePhotoPnm(const std::string& path, int width, int height, int channels);
