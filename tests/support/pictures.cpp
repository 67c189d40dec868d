// SPDX-License-Identifier: MIT
#include "tests/support/pictures.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Makes deterministic pictures, stores and loads them as binary PNM, and passes them through the
// cjpeg and djpeg tools. EncodeWithCjpeg writes the picture to the test folder, runs the tool and
// returns a JPEG path, which DecodeWithDjpeg can turn back into a picture. Both report a failed
// command by throwing. The folder is created once and shared by the whole program.
Picture GeneratePicture(int width, int height, int channels) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  picture.samples.resize(static_cast<size_t>(width) * height * channels);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Advances once per pixel, whatever the channel count, so grey and RGB pictures get the same
      // texture.
      noise = noise * 1103515245u + 12345u;
      double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
      double texture = ((noise >> 16) & 15) - 7.5;
      bool disc = std::hypot(fx - 0.6, fy - 0.4) < 0.22;
      double base[3] = {
          200 * fx + 30 + 20 * std::sin(x * 0.09),
          180 * fy + 40 + 25 * std::cos(y * 0.07 + x * 0.03),
          120 + 90 * std::sin((fx + fy) * 4.0),
      };
      if (disc) base[0] = 230, base[1] = 60, base[2] = 40;
      if (x % 37 < 3 && !disc) base[0] = base[1] = base[2] = 20;
      for (int c = 0; c < channels; ++c) {
        double v = (channels == 1 ? (base[0] + base[1] + base[2]) / 3 : base[c]) + texture;
        // Clamped before the cast, because converting an out-of-range double is undefined; red can
        // reach about 257.
        picture.samples[(static_cast<size_t>(y) * width + x) * channels + c] =
            static_cast<uint8_t>(v < 0     ? 0
                                 : v > 255 ? 255
                                           : v);
      }
    }
  }
  return picture;
}

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

void RemoveTestFolder() {
  // The error_code overload reports failure without throwing; an exception leaving an exit handler
  // would terminate the program.
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
}

}  // namespace

std::string TestFolder() {
  if (Folder().empty()) {
    // mkdtemp replaces the X's in place, so the name must be a writable array.
    char name[] = "/tmp/kestrix-tests-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("no test folder");
    Folder() = name;
    // Folder's string already exists at this point, so the handler runs before that string is
    // destroyed.
    std::atexit(RemoveTestFolder);
  }
  return Folder();
}

void WritePnm(const Picture& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << (picture.channels == 1 ? "P5" : "P6") << "\n"
      << picture.width << " " << picture.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(picture.samples.data()),
            static_cast<std::streamsize>(picture.samples.size()));
}

Picture ReadPnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max_value;
  Picture picture;
  in >> magic >> picture.width >> picture.height >> max_value;
  // Skips exactly one whitespace byte; skipping more could swallow samples with values such as 10
  // or 32.
  in.get();
  picture.channels = magic == "P5" ? 1 : 3;
  picture.samples.resize(static_cast<size_t>(picture.width) * picture.height * picture.channels);
  in.read(reinterpret_cast<char*>(picture.samples.data()),
          static_cast<std::streamsize>(picture.samples.size()));
  // One check covers a file that did not open, a malformed header and too few samples.
  if (!in || (magic != "P5" && magic != "P6")) throw std::runtime_error("bad PNM " + path);
  return picture;
}

// Reads all output before pclose, so the command cannot stall on a full pipe. Returns -1 when the
// pipe cannot be opened or the command did not exit normally.
int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string EncodeWithCjpeg(const Picture& picture, const std::string& options,
                            const std::string& name) {
  // Options reach the shell unquoted, so they split into words; paths are in single quotes, so
  // `name` must not contain one.
  std::string source = TestFolder() + "/" + name + (picture.channels == 1 ? ".pgm" : ".ppm");
  std::string jpeg = TestFolder() + "/" + name;
  WritePnm(picture, source);
  if (RunCommand("cjpeg " + options + " -outfile '" + jpeg + "' '" + source + "'") != 0) {
    throw std::runtime_error("cjpeg failed for " + name);
  }
  return jpeg;
}

Picture DecodeWithDjpeg(const std::string& jpeg, const std::string& options) {
  // Written beside the JPEG, so decoding the same file again overwrites the earlier result.
  std::string out = jpeg + ".djpeg.pnm";
  if (RunCommand("djpeg " + options + " -pnm -outfile '" + out + "' '" + jpeg + "'") != 0) {
    throw std::runtime_error("djpeg failed for " + jpeg);
  }
  return ReadPnm(out);
}
