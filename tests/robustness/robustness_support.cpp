// SPDX-License-Identifier: MIT
#include "tests/robustness/robustness_support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/decode_helpers.h"
#include "tests/support/pictures.h"
#include "tests/support/recorded_progress.h"

// GoodFile stores its fresh blocks under the same index, and the sweeps pick an entry by a count
// modulo 4. Bit 0 of the index chooses grey and bit 1 half size: a prefix of 6 bytes gives 6 % 4 =
// 2, colour at half size.
const DecodeChoice ALL_CHOICES[4] = {
    {0, SIZE_FULL}, {1, SIZE_FULL}, {0, SIZE_HALF}, {1, SIZE_HALF}};

std::string Describe(const DecodeChoice& choice) {
  return std::string(choice.grey_only ? "grey" : "colour") +
         (choice.size_mode == SIZE_HALF ? " at half size" : " at full size");
}

std::string TestdataPath(const std::string& name) {
  return std::string(KESTRIX_TESTDATA_DIR) + "/" + name;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // Stream buffer iterators take the raw bytes and skip no white space. An empty file gives empty
  // Bytes and no exception.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> FreshProcessBlock(const std::string& path, const DecodeChoice& choice) {
  constexpr size_t BMP_FILE_HEADER = 14;
  std::string bmp = TestFolder() + "/fresh-process.bmp";
  std::string command = std::string("'") + KESTRIX_DECODE_PATH + "'" +
                        (choice.grey_only ? " --gray" : "") +
                        (choice.size_mode == SIZE_HALF ? " --size half" : " --size full") + " '" +
                        path + "' '" + bmp + "'";
  if (RunCommand(command) != 0) throw std::runtime_error("kestrix-decode failed: " + command);
  Bytes file = ReadBytes(bmp);
  if (file.size() < BMP_FILE_HEADER) throw std::runtime_error("short BMP from " + command);
  // Without the 14-byte file header the rest starts at the image header, as does the Block() it is
  // compared with. The size check above keeps the start from passing the end.
  return std::vector<uint8_t>(file.begin() + BMP_FILE_HEADER, file.end());
}

GoodFile::GoodFile(const std::string& name) : bytes_(ReadBytes(TestdataPath(name))) {
  for (int c = 0; c < 4; ++c) fresh_[c] = FreshProcessBlock(TestdataPath(name), ALL_CHOICES[c]);
}

bool GoodFile::DecodesAsInAFreshProcess(int choice) const {
  // The sweeps decode thousands of files; the progress record need not keep them all.
  RecordedProgress().clear();
  // A failed decode gives false before its block is compared. choice must be 0 to 3, as it indexes
  // both arrays.
  Image image = DecodeBytes(bytes_, ALL_CHOICES[choice].grey_only, ALL_CHOICES[choice].size_mode);
  return image.ok() && image.Block() == fresh_[choice];
}
