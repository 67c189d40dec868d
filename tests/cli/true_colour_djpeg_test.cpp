// SPDX-License-Identifier: MIT
// kestrix-decode --true-colour against Debian's djpeg -bmp: the same pixels at full size, at half
// size (-scale 1/2) and in grey (-grayscale), on every third-party test file and on files made
// with cjpeg in every sampling, progressive and not. Where djpeg warns, the picture is written
// all the same, the warning goes to standard error and the exit status is 3; where djpeg fails,
// kestrix-decode fails too, with the library's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/bmp_image.h"
#include "tests/support/decoder_process.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_files.h"
#include "tests/support/test_data.h"
#include "tests/support/true_colour_pictures.h"

namespace {

// A BMP file's picture: its size, bit count, colour table and pixel rows as stored.
struct BmpPicture {
  int width = 0, height = 0, bits = 0;
  uint32_t colours = 0;
  std::vector<uint8_t> table, rows;
  bool operator==(const BmpPicture&) const = default;
};

// Reads the file, checking the layout that every such file has: rows right after the colour
// table, padded to 4 bytes, and nothing after them.
BmpPicture ReadBmpPicture(const std::string& path) {
  BmpImage file = ReadBmp(path);
  const std::vector<uint8_t>& bytes = file.bytes;
  BmpPicture picture;
  if (bytes.size() < 54) {
    ADD_FAILURE() << path << " is too short";
    return picture;
  }
  picture.width = static_cast<int32_t>(file.Field(18, 4));
  picture.height = static_cast<int32_t>(file.Field(22, 4));
  picture.bits = static_cast<int>(file.Field(28, 2));
  picture.colours = file.Field(46, 4);
  if (picture.bits == 8 && picture.colours == 0) picture.colours = 256;
  size_t offset = file.Field(10, 4);
  size_t stride = (static_cast<size_t>(picture.width) * picture.bits + 31) / 32 * 4;
  EXPECT_EQ(offset, 54 + 4 * picture.colours) << path;
  EXPECT_EQ(bytes.size(), offset + stride * picture.height) << path;
  if (bytes.size() < offset) return picture;
  picture.table.assign(bytes.begin() + 54, bytes.begin() + offset);
  for (size_t i = 3; i < picture.table.size(); i += 4) picture.table[i] = 0;  // reserved
  picture.rows.assign(bytes.begin() + offset, bytes.end());
  return picture;
}

struct Mode {
  const char* name;
  std::vector<std::string> kestrix;  // kestrix-decode's options
  std::string djpeg;                 // djpeg's
};

const Mode MODES[] = {
    {"full", {"--size", "full"}, ""},
    {"half", {"--size", "half"}, "-scale 1/2"},
    {"grey", {"--gray", "--size", "full"}, "-grayscale"},
};

struct DjpegRun {
  int status;
  std::string err;
  BmpPicture picture;
};

DjpegRun RunDjpeg(const std::string& jpeg, const std::string& options, const std::string& out) {
  std::string err_path = out + ".err";
  DjpegRun run;
  run.status = RunCommand("djpeg -bmp " + options + " -outfile '" + out + "' '" + jpeg + "' 2>'" +
                          err_path + "'");
  std::vector<uint8_t> err = ReadFileBytes(err_path);
  run.err.assign(err.begin(), err.end());
  if (run.status != 1) run.picture = ReadBmpPicture(out);
  std::remove(out.c_str());
  std::remove(err_path.c_str());
  return run;
}

// The grey that Kestrix makes of a picture for which the library has no grey (CMYK): the
// library's weights applied to djpeg's colour picture.
BmpPicture GreyOf(const BmpPicture& colour) {
  BmpPicture grey{colour.width, colour.height, 8, 256, {}, {}};
  for (int level = 0; level < 256; ++level)
    grey.table.insert(grey.table.end(), {uint8_t(level), uint8_t(level), uint8_t(level), 0});
  size_t colour_stride = (colour.width * 24 + 31) / 32 * 4,
         grey_stride = (colour.width + 3) / 4 * 4;
  grey.rows.assign(grey_stride * colour.height, 0);
  for (int y = 0; y < colour.height; ++y) {
    for (int x = 0; x < colour.width; ++x) {
      const uint8_t* bgr = &colour.rows[y * colour_stride + 3 * x];
      grey.rows[y * grey_stride + x] =
          static_cast<uint8_t>((19595u * bgr[2] + 38470u * bgr[1] + 7471u * bgr[0] + 32768u) >> 16);
    }
  }
  return grey;
}

// Decodes `jpeg` both ways in `mode` and holds kestrix-decode to djpeg's outcome.
void ExpectDjpegsOutcome(const std::string& jpeg, const Mode& mode, const std::string& name) {
  std::string out = ScratchPath(name + "." + mode.name + ".bmp");
  std::string reference = out + ".djpeg.bmp";
  DjpegRun djpeg = RunDjpeg(jpeg, mode.djpeg, reference);
  std::vector<std::string> arguments = {"--true-colour"};
  arguments.insert(arguments.end(), mode.kestrix.begin(), mode.kestrix.end());
  arguments.insert(arguments.end(), {jpeg, out});
  DecoderRun run = RunDecoder(arguments);
  bool wrote = FileExists(out);
  BmpPicture picture = wrote ? ReadBmpPicture(out) : BmpPicture{};
  std::remove(out.c_str());
  EXPECT_EQ(run.out, "");

  if (djpeg.status == 1 && djpeg.err.find("Unsupported color conversion") != std::string::npos &&
      std::string(mode.name) == "grey") {
    // djpeg has no grey for CMYK; Kestrix has, from its colours.
    DjpegRun colour = RunDjpeg(jpeg, "", reference);
    if (colour.status != 1) {
      EXPECT_EQ(run.status, colour.status == 2 ? 3 : 0) << run.err;
      EXPECT_TRUE(picture == GreyOf(colour.picture)) << "not the grey of djpeg's colours";
      return;
    }
  }
  if (djpeg.status == 1) {
    EXPECT_EQ(run.status, 1) << "djpeg: " << djpeg.err;
    EXPECT_FALSE(wrote);
    EXPECT_EQ(run.err.rfind(jpeg + ": ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    return;
  }
  ASSERT_TRUE(wrote) << run.err;
  EXPECT_EQ(run.status, djpeg.status == 2 ? 3 : 0) << run.err;
  // djpeg prints only the library's first warning, as kestrix-decode does after the file name.
  EXPECT_EQ(run.err, djpeg.status == 2 ? jpeg + ": " + djpeg.err : "");
  EXPECT_EQ(picture.bits, djpeg.picture.bits);
  EXPECT_EQ(picture.width, djpeg.picture.width);
  EXPECT_EQ(picture.height, djpeg.picture.height);
  EXPECT_TRUE(picture == djpeg.picture) << "pixels differ from djpeg's";
}

std::string TestName(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// ---- The third-party test files -------------------------------------------------------------

std::vector<std::string> TestFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(KESTRIX_TESTDATA_DIR, error)) {
    std::string extension = entry.path().extension();
    if (extension == ".jpg" || extension == ".jpeg") files.push_back(entry.path().filename());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class TestFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TestFileTest, GivesDjpegsPixelsOrFailsAsDjpegDoes) {
  SKIP_WITHOUT_TEST_DATA();
  std::string path = std::string(KESTRIX_TESTDATA_DIR) + "/" + GetParam();
  for (const Mode& mode : MODES) {
    SCOPED_TRACE(mode.name);
    ExpectDjpegsOutcome(path, mode, TestName(GetParam()));
  }
}

// Without the third-party files the suite has no case (TrueColourTestFiles then says why).
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TestFileTest);
INSTANTIATE_TEST_SUITE_P(TrueColour, TestFileTest, ::testing::ValuesIn(TestFiles()),
                         [](const auto& info) { return TestName(info.param); });

TEST(TrueColourTestFiles, AreThere) {
  SKIP_WITHOUT_TEST_DATA();
  EXPECT_GE(TestFiles().size(), 80u) << KESTRIX_TESTDATA_DIR;
}

// ---- Files made with cjpeg -------------------------------------------------------------------

struct CjpegFile {
  std::string name;
  int width, height, channels;
  std::string options;       // for cjpeg
  std::string kind;          // the summary line's text for it
  uint16_t orientation = 0;  // an EXIF orientation to add, or 0
};

void PrintTo(const CjpegFile& file, std::ostream* out) {
  *out << file.name;
}

// Files with restart markers, which kestrix-decode decodes in stripes on more than one thread.
std::vector<CjpegFile> StripedFiles() {
  return {
      {"stripes-1b-444.jpg", 203, 141, 3, "-sample 1x1 -restart 1b", "4:4:4"},
      {"stripes-7b-422.jpg", 203, 141, 3, "-sample 2x1 -restart 7b", "4:2:2"},
      {"stripes-13b-420.jpg", 203, 141, 3, "-restart 13b", "4:2:0"},
      {"stripes-row-411.jpg", 203, 141, 3, "-sample 4x1 -restart 1", "4:1:1"},
      {"stripes-2rows-440.jpg", 203, 141, 3, "-sample 1x2 -restart 2", "4:4:0"},
      {"stripes-3b-grey.jpg", 203, 141, 1, "-grayscale -restart 3b", "grey"},
      // Without markers, from the rows' entry points: data of several pieces (some 100 KB),
      // tables made for the file alone (which may lack a DC size that a stripe's start needs).
      {"stripes-none-420.jpg", 641, 479, 3, "", "4:2:0"},
      {"stripes-none-411-optimized.jpg", 641, 479, 3, "-sample 4x1 -optimize", "4:1:1"},
      {"stripes-none-grey-optimized.jpg", 641, 479, 1, "-grayscale -optimize", "grey"},
  };
}

// Every sampling that cjpeg makes, at sizes that are no multiple of the MCU, each also
// progressive; grey, RGB, arithmetic coding, restart markers and an EXIF orientation besides.
std::vector<CjpegFile> CjpegFiles() {
  struct Sampling {
    const char* name;
    const char* option;
    const char* kind;
  };
  const Sampling samplings[] = {
      {"444", "-sample 1x1", "4:4:4"},
      {"422", "-sample 2x1", "4:2:2"},
      {"440", "-sample 1x2", "4:4:0"},
      {"420", "-sample 2x2", "4:2:0"},
      {"411", "-sample 4x1", "4:1:1"},
      {"410", "-sample 4x2", "4:1:0"},
      {"s1x4", "-sample 1x4", "1x4,1x1,1x1"},
      {"s3x1", "-sample 3x1", "3x1,1x1,1x1"},
      {"mixed", "-sample 2x2,2x1,1x1", "2x2,2x1,1x1"},
  };
  std::vector<CjpegFile> files;
  for (const Sampling& s : samplings) {
    files.push_back({std::string(s.name) + ".jpg", 101, 75, 3, s.option, s.kind});
    files.push_back({std::string(s.name) + "-prog.jpg", 67, 43, 3,
                     std::string(s.option) + " -progressive",
                     std::string("progressive ") + s.kind});
  }
  files.push_back({"grey.jpg", 101, 75, 1, "-grayscale", "grey"});
  files.push_back({"grey-prog.jpg", 67, 43, 1, "-grayscale -progressive", "progressive grey"});
  files.push_back({"rgb.jpg", 101, 75, 3, "-rgb", "RGB"});
  files.push_back({"arith.jpg", 101, 75, 3, "-arithmetic", "arithmetic 4:2:0"});
  files.push_back(
      {"arith-prog.jpg", 67, 43, 3, "-arithmetic -progressive", "progressive arithmetic 4:2:0"});
  files.push_back({"restarts.jpg", 101, 75, 3, "-restart 1", "4:2:0"});
  // Decoded in stripes: restart intervals of one MCU, of 7 and of 13, every row and every other,
  // in several samplings, grey among them, at sizes off the MCU grid.
  for (const CjpegFile& striped : StripedFiles()) files.push_back(striped);
  // djpeg writes the picture as stored, whatever the EXIF data says; so does kestrix-decode.
  files.push_back({"exif-6.jpg", 101, 75, 3, "", "4:2:0", 6});
  return files;
}

const std::string& Encoded(const CjpegFile& file) {
  static std::map<std::string, std::string> paths;
  auto found = paths.find(file.name);
  if (found != paths.end()) return found->second;
  std::string path = EncodeWithCjpeg(GeneratePicture(file.width, file.height, file.channels),
                                     "-quality 90 " + file.options, file.name);
  if (file.orientation != 0) {
    Bytes turned = WithApp1(ReadFileBytes(path), ExifOrientationSegment(file.orientation));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(turned.data()),
               static_cast<std::streamsize>(turned.size()));
  }
  return paths[file.name] = path;
}

class CjpegFileTest : public ::testing::TestWithParam<CjpegFile> {};

TEST_P(CjpegFileTest, GivesDjpegsPixelsInEveryMode) {
  const CjpegFile& file = GetParam();
  for (const Mode& mode : MODES) {
    SCOPED_TRACE(mode.name);
    ExpectDjpegsOutcome(Encoded(file), mode, TestName(file.name));
  }
}

TEST_P(CjpegFileTest, TheSummaryNamesTheFilesKind) {
  const CjpegFile& file = GetParam();
  DecoderRun full = RunDecoder({"--true-colour", "--size", "full", Encoded(file)});
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(full.out, file.name + " " + std::to_string(file.width) + "x" +
                          std::to_string(file.height) + " " + file.kind + "\n");
  DecoderRun half = RunDecoder({"--true-colour", "--grey", "--size", "half", Encoded(file)});
  EXPECT_EQ(half.out, file.name + " " + std::to_string((file.width + 1) / 2) + "x" +
                          std::to_string((file.height + 1) / 2) + " " + file.kind +
                          " shrinked 2x\n");
}

INSTANTIATE_TEST_SUITE_P(TrueColour, CjpegFileTest, ::testing::ValuesIn(CjpegFiles()),
                         [](const auto& info) { return TestName(info.param.name); });

// The stripes on 2, 3 and 8 threads give the one-thread decode's file, byte for byte, in every
// mode.
class StripedFileTest : public ::testing::TestWithParam<CjpegFile> {};

TEST_P(StripedFileTest, AnyThreadCountGivesTheOneThreadFile) {
  const CjpegFile& file = GetParam();
  for (const Mode& mode : MODES) {
    SCOPED_TRACE(mode.name);
    auto decode = [&](const std::string& threads) {
      std::string out = ScratchPath(TestName(file.name) + "." + mode.name + "." + threads + ".bmp");
      std::vector<std::string> arguments = {"--true-colour", "--threads", threads};
      arguments.insert(arguments.end(), mode.kestrix.begin(), mode.kestrix.end());
      arguments.insert(arguments.end(), {Encoded(file), out});
      DecoderRun run = RunDecoder(arguments);
      EXPECT_EQ(run.status, 0) << run.err;
      Bytes bytes = ReadFileBytes(out);
      std::remove(out.c_str());
      return bytes;
    };
    Bytes one = decode("1");
    ASSERT_FALSE(one.empty());
    for (const char* threads : {"2", "3", "8"}) EXPECT_TRUE(decode(threads) == one) << threads;
  }
}

INSTANTIATE_TEST_SUITE_P(TrueColour, StripedFileTest, ::testing::ValuesIn(StripedFiles()),
                         [](const auto& info) { return TestName(info.param.name); });

// Stray stuffed bytes (FF 00) in the entropy-coded data: the library's fast Huffman path passes
// over some such damage silently where its other path warns, and takes the fast path only with
// enough bytes ahead in the piece of input it holds. Handed the file in djpeg's pieces, the
// library warns where djpeg warns, with its status.
// With restart markers the picture is decoded in stripes, and a stripe that meets a warning has
// it decoded again on one thread: the outcome is djpeg's all the same.
class StrayStuffedBytesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StrayStuffedBytesTest, GiveDjpegsWarningsAndStatus) {
  Bytes jpeg = ReadFileBytes(EncodeWithCjpeg(
      GeneratePicture(640, 480, 3), std::string("-quality 90 ") + GetParam(), "stuffed.jpg"));
  size_t scan = 0;
  for (size_t i = 0; i + 1 < jpeg.size() && scan == 0; ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  int bad_codes = 0;
  constexpr int COPIES = 60;
  for (int copy = 0; copy < COPIES; ++copy) {
    size_t at = scan + (jpeg.size() - 2 - scan) * copy / COPIES + copy % 7;
    Bytes damaged = jpeg;
    damaged.insert(damaged.begin() + static_cast<long>(at), {0xFF, 0x00});
    std::string path = WriteScratchFile("stuffed-" + std::to_string(copy) + ".jpg", damaged);
    SCOPED_TRACE(path);
    ExpectDjpegsOutcome(path, MODES[0], "stuffed-" + std::to_string(copy));
    DjpegRun djpeg = RunDjpeg(path, "", path + ".bmp");
    bad_codes += djpeg.err.find("bad Huffman code") != std::string::npos;
  }
  EXPECT_GT(bad_codes, 0) << "no copy found the library's two paths apart";
}

INSTANTIATE_TEST_SUITE_P(TrueColourDamage, StrayStuffedBytesTest,
                         ::testing::Values("", "-restart 1", "-restart 5b"), [](const auto& info) {
                           return std::string(info.index == 0   ? "NoRestarts"
                                              : info.index == 1 ? "RestartEveryRow"
                                                                : "RestartEvery5Mcus");
                         });

TEST(TrueColourCommandLine, AutomaticSizeHalvesLargePicturesAndHelpTellsOfIt) {
  std::string large =
      EncodeWithCjpeg(GeneratePicture(1101, 40, 3), "-progressive", "auto-large.jpg");
  DecoderRun run = RunDecoder({"--true-colour", large});
  EXPECT_EQ(run.out, "auto-large.jpg 551x20 progressive 4:2:0 shrinked 2x\n");
  DecoderRun help = RunDecoder({"--help"});
  EXPECT_NE(help.out.find("kestrix-decode --true-colour [--gray]"), std::string::npos);
}

}  // namespace
