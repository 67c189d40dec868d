// SPDX-License-Identifier: MIT
// Writes small hand-made JPEG files into a folder, as seeds for the fuzzer: each shows a feature
// that the third-party test files have little of (restart intervals in grey and 2x2 colour,
// 16-bit quantisation tables, several scans, segments on both sides of the frame, long zero
// runs and a coefficient in the last position, EXIF data in both byte orders). The files of other
// coding processes (progressive, arithmetic) are made by scripts/fuzz.sh with cjpeg.
#include <cstdio>
#include <string>

#include "tests/support/exif_builder.h"
#include "tests/support/jpeg_writer.h"

namespace {

const FrameComponent Y{1, 1, 1, 0};
const FrameComponent Y2x2{1, 2, 2, 0};
const FrameComponent CB{2, 1, 1, 1};
const FrameComponent CR{3, 1, 1, 1};

// A block with a gradient of AC coefficients, a long zero run and a last coefficient at 63.
Coefficients Textured(int16_t dc, int seed) {
  Coefficients c{};
  c[0] = dc;
  c[1] = static_cast<int16_t>(3 + seed % 5);
  c[8] = static_cast<int16_t>(-2 - seed % 3);
  c[9] = 1;
  c[63] = static_cast<int16_t>(seed % 2 ? 1 : -1);
  return c;
}

// `blocks` blocks of one component with DC table `dc` and AC table `ac`.
void Blocks(JpegWriter& jpeg, int blocks, uint8_t dc, uint8_t ac, int16_t* predictor, int seed) {
  for (int b = 0; b < blocks; ++b) {
    jpeg.Block(dc, ac, Textured(static_cast<int16_t>(8 * ((b + seed) % 9) - 32), b + seed),
               predictor);
  }
}

// A scan of the three colour components, luma with tables 0 and chroma with tables 1, and one MCU
// of `luma_blocks` luma blocks, one Cb and one Cr block for each entry of `seeds`.
void ColourScan(JpegWriter& jpeg, int luma_blocks, std::initializer_list<int> seeds) {
  jpeg.Sos({{1, 0, 0}, {2, 1, 1}, {3, 1, 1}});
  int16_t y = 0, cb = 0, cr = 0;
  for (int seed : seeds) {
    Blocks(jpeg, luma_blocks, 0x00, 0x10, &y, seed);
    Blocks(jpeg, 1, 0x01, 0x11, &cb, seed + 1);
    Blocks(jpeg, 1, 0x01, 0x11, &cr, seed + 2);
  }
}

Bytes GreyWithRestarts() {
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 2).StandardDht().Sof0(24, 16, {Y}).Dri(2).Sos({{1, 0, 0}});
  for (int interval = 0; interval < 3; ++interval) {
    int16_t predictor = 0;
    Blocks(jpeg, 2, 0x00, 0x10, &predictor, interval);
    if (interval < 2) jpeg.Restart(interval);
  }
  return jpeg.FlushBits().Eoi().bytes();
}

Bytes Colour411WithRestarts() {
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 2).DqtFlat(1, 3).StandardDht().Sof0(32, 16, {Y2x2, CB, CR}).Dri(1);
  jpeg.Sos({{1, 0, 0}, {2, 1, 1}, {3, 1, 1}});
  for (int mcu = 0; mcu < 2; ++mcu) {
    int16_t y = 0, cb = 0, cr = 0;
    Blocks(jpeg, 4, 0x00, 0x10, &y, mcu);
    Blocks(jpeg, 1, 0x01, 0x11, &cb, mcu + 1);
    Blocks(jpeg, 1, 0x01, 0x11, &cr, mcu + 2);
    if (mcu == 0) jpeg.Restart(0);
  }
  return jpeg.FlushBits().Eoi().bytes();
}

Bytes SixteenBitQuantisation() {
  Bytes table{0x10};  // precision 1, table 0
  for (int k = 0; k < 64; ++k) table.insert(table.end(), {0x01, static_cast<uint8_t>(k + 1)});
  JpegWriter jpeg;
  jpeg.Soi().Segment(0xDB, table).StandardDht().Sof0(16, 8, {Y}).Sos({{1, 0, 0}});
  int16_t predictor = 0;
  Blocks(jpeg, 2, 0x00, 0x10, &predictor, 0);
  return jpeg.FlushBits().Eoi().bytes();
}

// A 4:4:4 frame in three one-component scans, then a fourth scan after the picture is complete.
Bytes SeveralScans() {
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 2).DqtFlat(1, 2).StandardDht().Sof0(16, 8, {Y, CB, CR});
  for (uint8_t id = 1; id <= 3; ++id) {
    jpeg.Sos({{id, 0, 0}});
    int16_t predictor = 0;
    Blocks(jpeg, 2, 0x00, 0x10, &predictor, id);
    jpeg.FlushBits();
  }
  ColourScan(jpeg, 1, {0});
  return jpeg.FlushBits().Eoi().bytes();
}

// APPn, COM, DAC and JPG before the frame; DQT, DHT, DRI and COM between the frame and its scan.
Bytes SegmentsAround422() {
  JpegWriter jpeg;
  jpeg.Soi().Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0});
  jpeg.Segment(0xFE, {'s', 'e', 'e', 'd'}).Marker(0xCC).Raw({0x00, 0x02}).Marker(0xC8);
  jpeg.Segment(0xEE, {'A', 'd', 'o', 'b', 'e'});
  jpeg.Sof0(16, 8, {{1, 2, 1, 0}, CB, CR});
  jpeg.DqtFlat(0, 4).DqtFlat(1, 5).StandardDht().Dri(0).Segment(0xFE, {});
  ColourScan(jpeg, 2, {3});
  return jpeg.FlushBits().Eoi().bytes();
}

// The smallest tables: one code of length 1 for DC category 0 and one for end of block.
Bytes SmallestTables() {
  DhtTable one{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x00}};
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 1).Dht(0x00, one).Dht(0x10, one).Sof0(8, 8, {Y}).Sos({{1, 0, 0}});
  int16_t predictor = 0;
  jpeg.Block(0x00, 0x10, Coefficients{}, &predictor);
  return jpeg.FlushBits().Eoi().bytes();
}

// A 4:2:2 picture whose APP1 segment holds EXIF data with an orientation (a quarter clockwise),
// big-endian as cameras of one kind write it.
Bytes ExifOrientation() {
  const Bytes exif = {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                      0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, 6,  0, 0, 0, 0, 0, 0};
  JpegWriter jpeg;
  jpeg.Soi().Segment(0xE1, exif).DqtFlat(0, 4).DqtFlat(1, 5).StandardDht();
  jpeg.Sof0(16, 8, {{1, 2, 1, 0}, CB, CR});
  ColourScan(jpeg, 2, {3});
  return jpeg.FlushBits().Eoi().bytes();
}

// A 4:4:4 picture with the camera's details that the information panel shows, little-endian,
// with a GPS directory and an orientation (upside down).
Bytes ExifDetails() {
  using enum ExifDirectory;
  ExifBuilder exif;
  exif.Text(FIRST, 0x010F, "Maker")
      .Text(FIRST, 0x0110, "Model 1")
      .Short(FIRST, 0x0112, 3)
      .Text(EXIF, 0x9003, "2026:12:25 10:00:00")
      .Rationals(EXIF, 0x829A, {{1, 125}})
      .Rationals(EXIF, 0x829D, {{28, 10}})
      .Rationals(EXIF, 0x920A, {{50, 1}})
      .Short(EXIF, 0x8827, 400)
      .Text(GPS, 0x0001, "N")
      .Rationals(GPS, 0x0002, {{52, 1}, {30, 1}, {0, 1}});
  JpegWriter jpeg;
  jpeg.Soi().Segment(0xE1, exif.Segment()).DqtFlat(0, 4).DqtFlat(1, 5).StandardDht();
  jpeg.Sof0(8, 8, {Y, CB, CR});
  ColourScan(jpeg, 1, {5});
  return jpeg.FlushBits().Eoi().bytes();
}

bool Write(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_seeds FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, Bytes> seeds[] = {
      {"grey-restarts.jpg", GreyWithRestarts()},
      {"411-restarts.jpg", Colour411WithRestarts()},
      {"16-bit-quantisation.jpg", SixteenBitQuantisation()},
      {"several-scans.jpg", SeveralScans()},
      {"segments-around-422.jpg", SegmentsAround422()},
      {"smallest-tables.jpg", SmallestTables()},
      {"exif-orientation.jpg", ExifOrientation()},
      {"exif-details.jpg", ExifDetails()},
  };
  for (const auto& [name, bytes] : seeds) {
    if (!Write(folder + "/" + name, bytes)) {
      std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
