// SPDX-License-Identifier: MIT
// kestrix-decode: decodes a baseline JPEG file with Kestrix's decoder, or any JPEG file in true
// colour through libjpeg-turbo, and writes the picture as a Windows BMP file, or prints what it
// is.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/bmp_file.h"
#include "cli/progress.h"
#include "decoder/decoder.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "truecolour/true_colour.h"

namespace {

const char USAGE[] =
    "usage: kestrix-decode [--gray] [--size full|half|auto] [--threads N] INPUT [OUTPUT]\n"
    "       kestrix-decode --true-colour [--gray] [--size full|half|auto] INPUT [OUTPUT]\n";

const char HELP[] =
    "Decodes a baseline JPEG file as Kestrix 1.1 shows it: 8 bits per pixel, a 128-level grey\n"
    "ramp or a dithered 240-colour cube, at full or half size.\n"
    "\n"
    "  --true-colour, --true-color\n"
    "                       decode any JPEG file (progressive, arithmetic-coded, CMYK...)\n"
    "                       through libjpeg-turbo, with the pixels of djpeg -bmp: a 24-bit\n"
    "                       BMP, or 8-bit grey; half size is the library's 1/2 scaling\n"
    "  --gray, --grey       grey output, also from a colour picture\n"
    "  --size full|half|auto\n"
    "                       output size; auto (the default) halves pictures wider than 1100\n"
    "                       or higher than 900 pixels\n"
    "  --in-place           write into an OUTPUT that cannot be replaced whole (one with other\n"
    "                       hard links, or in a folder that takes no new file), which a failure\n"
    "                       or a signal part-way then leaves cut short; without it such a file\n"
    "                       is kept and the decode fails\n"
    "  --threads N          decode on N threads (1 to 64; 1 is the sequential decoder; in true\n"
    "                       colour, a sequential file decodes in stripes); the default is\n"
    "                       KESTRIX_THREADS, or else the online cores, at most 16\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "With OUTPUT, writes the picture there as a BMP file (- for standard output). Without it,\n"
    "prints the file name, the output size and the layout, as the viewer's caption shows them.\n"
    "On failure prints the decoder's message and exits with status 1. In true colour, a damaged\n"
    "file that still gives a picture has its first warning printed, the picture written as the\n"
    "library decoded it, and exit status 3.\n";

// The exit status of a true-colour decode that gave a picture with a warning.
constexpr int WARNING_STATUS = 3;

struct Arguments {
  bool true_colour = false;
  uint8_t grey_only = 0;
  uint8_t size_mode = SIZE_AUTO;
  int threads = 0;  // 0: the decoder's default
  WriteWay write_way = WriteWay::WHOLE;
  std::string input, output;
  bool has_output = false;
};

bool ParseSize(const std::string& value, uint8_t* size_mode) {
  if (value == "full")
    *size_mode = SIZE_FULL;
  else if (value == "half")
    *size_mode = SIZE_HALF;
  else if (value == "auto")
    *size_mode = SIZE_AUTO;
  else
    return false;
  return true;
}

// The value of the option `name` in `argument`, given as "NAME=VALUE" or as "NAME VALUE" (the
// next argument, which it then takes); null when `argument` is not that option with a value.
const char* OptionValue(const std::string& argument, const std::string& name, int argc, char** argv,
                        int* i) {
  if (argument == name) return *i + 1 < argc ? argv[++*i] : nullptr;
  if (argument.rfind(name + "=", 0) == 0) return argv[*i] + name.size() + 1;
  return nullptr;
}

int BadOption(const std::string& argument) {
  std::fprintf(stderr, "kestrix-decode: bad option %s\n", argument.c_str());
  std::fputs(USAGE, stderr);
  return 2;
}

// Returns -1 when the arguments are good, else the exit status to leave with.
int ParseArguments(int argc, char** argv, Arguments* arguments) {
  int positional = 0;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        options_ended = true;
      } else if (argument == "--help") {
        std::fputs(USAGE, stdout);
        std::fputs(HELP, stdout);
        return 0;
      } else if (argument == "--version") {
        std::puts("kestrix-decode (Kestrix) " KESTRIX_VERSION);
        return 0;
      } else if (argument == "--true-colour" || argument == "--true-color") {
        arguments->true_colour = true;
      } else if (argument == "--gray" || argument == "--grey") {
        arguments->grey_only = 1;
      } else if (argument == "--in-place") {
        arguments->write_way = WriteWay::IN_PLACE;
      } else if (const char* size = OptionValue(argument, "--size", argc, argv, &i)) {
        if (!ParseSize(size, &arguments->size_mode)) return BadOption(argument);
      } else if (const char* threads = OptionValue(argument, "--threads", argc, argv, &i)) {
        arguments->threads = ParseThreadCount(threads);
        if (arguments->threads <= 0) return BadOption(argument);
      } else {
        return BadOption(argument);
      }
      continue;
    }
    if (positional == 0) arguments->input = argument;
    if (positional == 1) arguments->output = argument;
    ++positional;
  }
  if (positional < 1 || positional > 2) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  arguments->has_output = positional == 2;
  return -1;
}

// The file name, output size, layout and half-size suffix, as the viewer's caption has them.
std::string Summary(const std::string& input, unsigned width, unsigned height,
                    const std::string& layout, bool half_size) {
  char size[32];
  std::snprintf(size, sizeof size, " %ux%u ", width, height);
  std::string line = SplitPathAt(input).name + size + layout;
  if (half_size) line += " shrinked 2x";
  return line;
}

// Writes the picture to OUTPUT, or the summary line to standard output; the exit status.
int PutPicture(const Arguments& arguments, HGLOBAL image, const std::string& summary) {
  if (arguments.has_output) {
    std::string error;
    if (WriteBmpFile(image, arguments.output, arguments.write_way, &error)) return 0;
    std::fputs(error.c_str(), stderr);
    return 1;
  }
  if (std::puts(summary.c_str()) < 0 || std::fflush(stdout) != 0) {
    // A line that never arrives is a failure too (standard output on a full disk, say).
    std::fprintf(stderr, "Can't write standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

// The picture, once it is written: the release builds leave it to the system, which takes it
// back with the rest of the process at once (see EndProgram).
void ReleasePicture(HGLOBAL image) {
#ifdef KESTRIX_FREE_BEFORE_EXIT
  GlobalFree(image);
#else
  (void)image;
#endif
}

// Ends the program once its output is written and closed. Freeing the picture and the decoder's
// blocks, and joining the idle decode threads (which a normal exit's destructors do), would cost
// as much as the decoding of a small picture and give the system nothing that it does not take
// back anyway. The sanitizer builds end normally, freeing everything, so that their leak checks
// see a clean decode.
[[noreturn]] void EndProgram(int status) {
  std::fflush(nullptr);
#ifdef KESTRIX_FREE_BEFORE_EXIT
  std::exit(status);
#else
  std::_Exit(status);
#endif
}

int DecodeWithKestrix(const Arguments& arguments) {
  SetDecodeThreads(arguments.threads);
  Progress* progress = StartProgress(SplitPathAt(arguments.input).name);
  DecodedPicture picture{};
  std::string message;
  HGLOBAL image = DecodeJpegFile(arguments.input.c_str(), arguments.grey_only, arguments.size_mode,
                                 progress, &picture, &message);
  EndProgress();
  if (image == nullptr) {
    std::fputs(message.c_str(), stderr);
    return 1;
  }
  int status = PutPicture(arguments, image,
                          Summary(arguments.input, picture.width, picture.height,
                                  LAYOUT_NAMES[picture.layout & 3], picture.half_size != 0));
  ReleasePicture(image);
  return status;
}

int DecodeInTrueColour(const Arguments& arguments) {
  SetDecodeThreads(arguments.threads);
  Progress* progress = StartProgress(SplitPathAt(arguments.input).name);
  TrueColourPicture picture = DecodeTrueColourFile(progress, arguments.input.c_str(),
                                                   arguments.grey_only, arguments.size_mode);
  EndProgress();
  if (picture.image == nullptr) {
    std::fputs(picture.message.c_str(), stderr);
    return 1;
  }
  if (!picture.warning.empty())
    std::fprintf(stderr, "%s: %s\n", arguments.input.c_str(), picture.warning.c_str());
  int status = PutPicture(
      arguments, picture.image,
      Summary(arguments.input, picture.width, picture.height, picture.kind, picture.half_size));
  ReleasePicture(picture.image);
  return status == 0 && !picture.warning.empty() ? WARNING_STATUS : status;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  int status = ParseArguments(argc, argv, &arguments);
  if (status >= 0) return status;
  status = arguments.true_colour ? DecodeInTrueColour(arguments) : DecodeWithKestrix(arguments);
  EndProgram(status);
}
