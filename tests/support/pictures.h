// SPDX-License-Identifier: MIT
// Pictures made for the tests: generated photo-like images, encoded with Debian's cjpeg, and the
// same files decoded by Debian's djpeg for comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  int width = 0, height = 0, channels = 0;  // 1 grey, 3 RGB
  std::vector<uint8_t> samples;             // rows top first
  uint8_t At(int x, int y, int channel) const {
    return samples[(static_cast<size_t>(y) * width + x) * channels + channel];
  }
};

// A deterministic picture with smooth gradients, texture and hard edges.
Picture GeneratePicture(int width, int height, int channels);

// A folder for this test program's files, made on first use and removed when the program ends.
std::string TestFolder();
// Writes the picture as PPM or PGM.
void WritePnm(const Picture& picture, const std::string& path);
Picture ReadPnm(const std::string& path);
// Encodes the picture with `cjpeg <options>` into `name` in the test folder; returns its path.
std::string EncodeWithCjpeg(const Picture& picture, const std::string& options,
                            const std::string& name);
// Decodes with `djpeg <options> -pnm`.
Picture DecodeWithDjpeg(const std::string& jpeg, const std::string& options);
// Runs a command through the shell; its exit status and what it wrote to standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);
