// SPDX-License-Identifier: MIT
// The kestrix-decode command: its command line, the summary line, the BMP file it writes, its
// failures (the decoder's message, status 1 and no file), and the progress it shows on a terminal.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/bmp_image.h"
#include "tests/support/decode_helpers.h"
#include "tests/support/decoder_process.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_files.h"

namespace {

const std::string USAGE =
    "kestrix-decode [--gray] [--size full|half|auto] [--threads N] INPUT [OUTPUT]";

constexpr FrameComponent GREY{1, 1, 1, 0};

std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = ScratchPath(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A folder of its own for a test that looks at every file it leaves.
std::string ScratchFolder(const std::string& name) {
  std::string folder = ScratchPath(name);
  mkdir(folder.c_str(), 0755);
  return folder;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

// A photo-like 4:2:0 picture of 203 x 141 pixels, encoded once.
const std::string& Photo() {
  static const std::string path = EncodeWithCjpeg(GeneratePicture(203, 141, 3), "", "photo.jpg");
  return path;
}

Bytes FlatGrey(uint16_t width, uint16_t height) {
  return FlatPicture(width, height, {GREY}, 40);
}

bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

TEST(CommandLine, BadCommandLinesPrintTheUsageAndExitWith2) {
  std::string output = ScratchPath("bad-command-line.bmp");
  const std::vector<std::vector<std::string>> command_lines = {
      {},
      {Photo(), output, "third"},
      {"--size"},
      {"--size", "big", Photo()},
      {"--size=big", Photo()},
      {"--size", Photo()},
      {"--colour", Photo(), output},
      {"-g", Photo()},
      {"--threads", Photo()},
      {"--threads", "0", Photo()},
      {"--threads", "65", Photo()},
      {"--threads=2x", Photo()},
  };
  for (const std::vector<std::string>& arguments : command_lines) {
    std::string shown;
    for (const std::string& argument : arguments) shown += " " + argument;
    SCOPED_TRACE("kestrix-decode" + shown);
    DecoderRun run = RunDecoder(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(USAGE), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(output));
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  DecoderRun help = RunDecoder({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find(USAGE), std::string::npos);
  for (const char* option : {"--gray", "--grey", "--size", "--threads", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");

  DecoderRun version = RunDecoder({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(IsOneLine(version.out)) << version.out;
  EXPECT_EQ(version.out, "kestrix-decode (Kestrix) " KESTRIX_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// Without OUTPUT: one line with the input's file name (without its folder), the output size, the
// layout text and, at half size, " shrinked 2x". The grey layout text has a blank on each side.
TEST(CommandLine, SummaryLineShowsNameSizeLayoutAndHalfSize) {
  std::string sunset = WriteScratchFile(
      "sunset.jpg", FlatPicture(1200, 800, {{1, 2, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}));
  std::string grey = WriteScratchFile("grey.jpg", FlatGrey(16, 8));
  std::string colour_444 =
      WriteScratchFile("444.jpg", FlatPicture(24, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}));
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{sunset}, "sunset.jpg 600x400 422 shrinked 2x\n"},
      {{"--size", "auto", sunset}, "sunset.jpg 600x400 422 shrinked 2x\n"},
      {{"--size", "full", sunset}, "sunset.jpg 1200x800 422\n"},
      {{"--size=full", sunset}, "sunset.jpg 1200x800 422\n"},
      {{grey}, "grey.jpg 16x8  Y \n"},
      {{"--size", "half", grey}, "grey.jpg 8x4  Y  shrinked 2x\n"},
      {{"--gray", colour_444}, "444.jpg 24x8 444\n"},
      {{"--grey", "--size", "half", colour_444}, "444.jpg 12x4 444 shrinked 2x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DecoderRun run = RunDecoder(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.line);
    EXPECT_EQ(run.err, "");
  }
}

// The BMP file: "BM", the file's size, two zero words and the offset of the pixel rows, then the
// image block exactly as the decoder made it.
TEST(CommandLine, WritesTheImageBlockAfterAFileHeader) {
  struct Case {
    std::vector<std::string> options;
    uint8_t grey_only, size_mode;
  };
  const Case cases[] = {
      {{}, 0, SIZE_AUTO},
      {{"--size", "full"}, 0, SIZE_FULL},
      {{"--size", "half"}, 0, SIZE_HALF},
      {{"--gray"}, 1, SIZE_AUTO},
      {{"--grey", "--size", "half"}, 1, SIZE_HALF},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& option : c.options) shown += option + " ";
    SCOPED_TRACE(shown);
    std::string output = ScratchPath("photo.bmp");
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {Photo(), output});
    DecoderRun run = RunDecoder(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    BmpImage bmp = ReadBmp(output);
    ASSERT_GE(bmp.bytes.size(), BmpImage::PIXELS);
    EXPECT_EQ(bmp.bytes[0], 'B');
    EXPECT_EQ(bmp.bytes[1], 'M');
    EXPECT_EQ(bmp.Field(2, 4), bmp.bytes.size());
    EXPECT_EQ(bmp.Field(6, 2), 0u);
    EXPECT_EQ(bmp.Field(8, 2), 0u);
    EXPECT_EQ(bmp.Field(10, 4), 14u + 40 + 1024);
    Image decoded = DecodeFile(Photo(), c.grey_only, c.size_mode);
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(bmp.Block() == decoded.Block());
  }
}

// A picture with more entropy-coded data than one thread takes: the same file on any number of
// threads, with the option's two spellings, and with the environment's count.
TEST(CommandLine, EveryThreadCountWritesTheSameFile) {
  static const std::string large =
      EncodeWithCjpeg(GeneratePicture(1600, 1200, 3), "-quality 95", "large.jpg");
  std::string one = ScratchPath("one-thread.bmp");
  ASSERT_EQ(RunDecoder({"--threads", "1", "--size", "full", large, one}).status, 0);
  BmpImage expected = ReadBmp(one);
  for (std::vector<std::string> options : std::vector<std::vector<std::string>>{
           {"--threads", "3"}, {"--threads=8"}, {"--threads", "64"}, {}}) {
    std::string shown;
    for (const std::string& option : options) shown += option + " ";
    SCOPED_TRACE(shown);
    std::string output = ScratchPath("threads.bmp");
    options.insert(options.end(), {"--size", "full", large, output});
    DecoderRun run = RunDecoder(options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ReadBmp(output).bytes == expected.bytes);
  }
}

TEST(CommandLine, GreyAndGrayBothGiveTheGreyRamp) {
  std::string gray = ScratchPath("gray.bmp"), grey = ScratchPath("grey.bmp");
  EXPECT_EQ(RunDecoder({"--gray", Photo(), gray}).status, 0);
  EXPECT_EQ(RunDecoder({"--grey", Photo(), grey}).status, 0);
  BmpImage bmp = ReadBmp(gray);
  EXPECT_TRUE(bmp.bytes == ReadFileBytes(grey));
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(bmp.Colour(i),
              (std::array<uint8_t, 3>{uint8_t(2 * i), uint8_t(2 * i), uint8_t(2 * i)}));
  }
  for (int y = 0; y < bmp.height(); ++y) {
    for (int x = 0; x < bmp.width(); ++x) ASSERT_LT(bmp.At(x, y), 128);
  }
}

TEST(CommandLine, DashWritesTheBmpToStandardOutput) {
  std::string output = ScratchPath("photo-file.bmp");
  ASSERT_EQ(RunDecoder({Photo(), output}).status, 0);
  DecoderRun run = RunDecoder({Photo(), "-"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::vector<uint8_t> file = ReadFileBytes(output);
  EXPECT_TRUE(std::vector<uint8_t>(run.out.begin(), run.out.end()) == file);
}

TEST(CommandLine, ReplacesAnExistingOutputAndLeavesNothingElse) {
  std::string folder = ScratchFolder("replace");
  std::string output = folder + "/picture.bmp";
  std::ofstream(output) << "an older picture";
  DecoderRun run = RunDecoder({Photo(), output});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(ReadBmp(output).complete());
  EXPECT_EQ(FilesIn(folder), std::set<std::string>{"picture.bmp"});
}

// The streams that give each of the decoder's messages; `%s` stands for the input's path.
struct Failure {
  std::string name;
  Bytes bytes;
  std::string message;
};

Bytes RestartMismatch() {
  // Two MCUs with a restart interval of 1: after the first, RST0 is due but RST1 comes.
  JpegWriter jpeg;
  jpeg.Soi().DqtFlat(0, 1).StandardDht().Dri(1).Sof0(16, 8, {GREY}).Sos({{1, 0, 0}});
  int16_t predictor = 0;
  jpeg.Block(0x00, 0x10, DcOnly(8), &predictor).Restart(1);
  predictor = 0;
  jpeg.Block(0x00, 0x10, DcOnly(8), &predictor).FlushBits().Eoi();
  return jpeg.bytes();
}

Bytes Truncated(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// Each stream goes on after its faulty segment: taking the last byte of a file already reports
// its end, which would come first.
std::vector<Failure> Failures() {
  Bytes headers = JpegWriter().Soi().DqtFlat(0, 1).StandardDht().bytes();
  const Bytes zero_counts(17, 0);  // DC table 0, no code of any length
  return {
      {"rst-mismatch", RestartMismatch(), "%s: RST d0 expected. Got d1 instead!\n"},
      {"sos-before-frame", JpegWriter().Soi().Sos({{1, 0, 0}}).Eoi().bytes(),
       "%s: Marker da shouldn't be here!\n"},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "%s doesn't look like a JPEG...\n"},
      {"cut", Truncated(FlatGrey(64, 64), FlatGrey(64, 64).size() / 2), "Unexpected EOF %s...\n"},
      {"com-length-1", JpegWriter().Soi().Marker(0xFE).Raw({0x00, 0x01}).Eoi().bytes(),
       "out of memory...\n"},
      {"dht-all-counts-0", JpegWriter().Soi().Segment(0xC4, zero_counts).Eoi().bytes(),
       "out of memory...\n"},
      {"two-components",
       JpegWriter().Raw(headers).Sof0(16, 8, {{1, 1, 1, 0}, {2, 1, 1, 0}}).Eoi().bytes(),
       "%s has a funny video format...\n"},
      {"scan-of-component-9",
       JpegWriter().Raw(headers).Sof0(16, 8, {GREY}).Sos({{9, 0, 0}}).Eoi().bytes(),
       "%s has a funny scan component...\n"},
      {"no-frame", JpegWriter().Soi().Eoi().Eoi().bytes(), "%s has no picture...\n"},
  };
}

std::string WithPath(std::string message, const std::string& path) {
  size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, path);
  return message;
}

// The message exactly, on standard error, status 1; no output file is made, and one that was
// there stays as it was.
TEST(CommandLine, FailurePrintsTheMessageAndWritesNoFile) {
  for (const Failure& failure : Failures()) {
    SCOPED_TRACE(failure.name);
    std::string folder = ScratchFolder(failure.name);
    std::string input = folder + "/" + failure.name + ".jpg";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(failure.bytes.data()),
               static_cast<std::streamsize>(failure.bytes.size()));
    std::string message = WithPath(failure.message, input);

    DecoderRun summary = RunDecoder({input});
    EXPECT_EQ(summary.status, 1);
    EXPECT_EQ(summary.out, "");
    EXPECT_EQ(summary.err, message);

    std::string output = folder + "/picture.bmp";
    DecoderRun writing = RunDecoder({input, output});
    EXPECT_EQ(writing.status, 1);
    EXPECT_EQ(writing.err, message);
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{failure.name + ".jpg"});

    std::ofstream(output) << "an older picture";
    DecoderRun replacing = RunDecoder({input, output});
    EXPECT_EQ(replacing.status, 1);
    EXPECT_EQ(replacing.err, message);
    std::vector<uint8_t> kept = ReadFileBytes(output);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older picture");
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{failure.name + ".jpg", "picture.bmp"}));
  }
}

TEST(CommandLine, AFileThatCannotBeOpenedIsNamedInTheMessage) {
  std::string missing = ScratchPath("no such folder/none.jpg");
  DecoderRun run = RunDecoder({missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Can't open " + missing + "...\n");

  // The path is quoted as given, also without a folder.
  DecoderRun bare = RunDecoder({"none.jpg"}, {.folder = ScratchFolder("empty")});
  EXPECT_EQ(bare.err, "Can't open none.jpg...\n");
}

// A picture that cannot be written: status 1, one line on standard error, and nothing left in
// the folder.
TEST(CommandLine, AnOutputThatCannotBeWrittenFailsCleanly) {
  std::string folder = ScratchFolder("unwritable");
  std::string directory = folder + "/a folder";
  mkdir(directory.c_str(), 0755);
  for (const std::string& output :
       {directory, folder + "/missing folder/picture.bmp", std::string("/dev/full")}) {
    SCOPED_TRACE(output);
    DecoderRun run = RunDecoder({Photo(), output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(output), std::string::npos) << run.err;
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{"a folder"});
    EXPECT_TRUE(FilesIn(directory).empty());
  }
}

// The percentages that a terminal shows: each figure rewrites the line ("\r"), and the line is
// cleared at the end.
std::vector<int> Percentages(const std::string& terminal) {
  std::vector<int> figures;
  size_t at = 0;
  while ((at = terminal.find('\r', at)) != std::string::npos) {
    size_t end = terminal.find_first_of("\r\n", at + 1);
    std::string segment = terminal.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    size_t percent = segment.rfind('%');
    if (percent != std::string::npos && percent + 1 == segment.size()) {
      size_t digits = segment.find_last_not_of("0123456789", percent - 1);
      figures.push_back(std::stoi(segment.substr(digits + 1, percent - digits - 1)));
    }
    ++at;
  }
  return figures;
}

const std::string CLEAR_LINE = "\r\033[K";

// A figure once every 64 output lines: a 480-line picture shows 13% after 64 lines, and so on.
TEST(Progress, ShowsPercentagesOnATerminalAndClearsTheLine) {
  if (!PseudoTerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  std::string input = WriteScratchFile("tall.jpg", FlatGrey(16, 480));
  struct Case {
    std::string size;
    std::vector<int> figures;
    std::string summary;
  };
  for (const Case& c : {Case{"full", {13, 26, 40, 53, 66, 80, 93}, "tall.jpg 16x480  Y \n"},
                        Case{"half", {26, 53, 80}, "tall.jpg 8x240  Y  shrinked 2x\n"}}) {
    SCOPED_TRACE(c.size);
    DecoderRun run =
        RunDecoder({"--size", c.size, input}, {.folder = {}, .stderr_on_terminal = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Percentages(run.err), c.figures) << run.err;
    EXPECT_EQ(run.err.find('\n'), std::string::npos);
    ASSERT_GE(run.err.size(), CLEAR_LINE.size());
    EXPECT_EQ(run.err.substr(run.err.size() - CLEAR_LINE.size()), CLEAR_LINE);
    EXPECT_EQ(run.out, c.summary);
  }
}

TEST(Progress, IsTheSameOnAnyNumberOfThreads) {
  if (!PseudoTerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  // Enough entropy-coded data for the parallel decode, which serves the pump between rows too.
  std::string input =
      EncodeWithCjpeg(GeneratePicture(2000, 1600, 3), "-quality 95", "progress-threads.jpg");
  auto run = [&](const char* threads) {
    return RunDecoder({"--threads", threads, "--size", "full", input},
                      {.folder = {}, .stderr_on_terminal = true});
  };
  DecoderRun one = run("1");
  ASSERT_EQ(one.status, 0);
  ASSERT_GE(Percentages(one.err).size(), 20u);
  for (const char* threads : {"2", "7"}) EXPECT_EQ(run(threads).err, one.err) << threads;
}

TEST(Progress, ShowsNothingWhenStandardErrorIsNoTerminal) {
  std::string input = WriteScratchFile("tall.jpg", FlatGrey(16, 480));
  DecoderRun run = RunDecoder({input});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

TEST(Progress, ShowsNothingForAPictureOf56Lines) {
  if (!PseudoTerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  std::string input = WriteScratchFile("short.jpg", FlatGrey(16, 56));
  DecoderRun run = RunDecoder({input}, {.folder = {}, .stderr_on_terminal = true});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

TEST(Progress, AFailedDecodeClearsTheLineBeforeItsMessage) {
  if (!PseudoTerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  // Each flat block takes 6 bits: without its last 20 bytes the file ends after about 36 of the
  // 60 block rows.
  Bytes tall = FlatGrey(16, 480);
  std::string input = WriteScratchFile("tall-cut.jpg", Truncated(tall, tall.size() - 20));
  DecoderRun run = RunDecoder({input}, {.folder = {}, .stderr_on_terminal = true});
  EXPECT_EQ(run.status, 1);
  std::string message = "Unexpected EOF " + input + "...\n";
  EXPECT_FALSE(Percentages(run.err).empty()) << run.err;
  ASSERT_GE(run.err.size(), CLEAR_LINE.size() + message.size());
  EXPECT_EQ(run.err.substr(run.err.size() - CLEAR_LINE.size() - message.size()),
            CLEAR_LINE + message);
}

}  // namespace
