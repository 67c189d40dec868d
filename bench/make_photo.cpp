// SPDX-License-Identifier: MIT
// kestrix-make-photo: writes the benchmark's photo-like picture as PGM or PPM.
//   kestrix-make-photo WIDTH HEIGHT grey|colour OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/photo.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: kestrix-make-photo WIDTH HEIGHT grey|colour OUTPUT\n", stderr);
    return 2;
  }
  int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  int channels = std::strcmp(argv[3], "grey") == 0 ? 1 : 3;
  if (width <= 0 || height <= 0 || !WritePhotoPnm(argv[4], width, height, channels)) {
    std::fprintf(stderr, "kestrix-make-photo: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
