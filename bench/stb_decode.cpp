// SPDX-License-Identifier: MIT
// stb-decode: decodes a JPEG file with stb_image and writes it as a 24-bit (or, with --grey,
// 8-bit) BMP file, for comparison with kestrix-decode and djpeg in the benchmark.
//   stb-decode [--grey] INPUT OUTPUT
#include <cstdio>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

int main(int argc, char** argv) {
  bool grey = argc == 4 && std::strcmp(argv[1], "--grey") == 0;
  if (argc != (grey ? 4 : 3)) {
    std::fputs("usage: stb-decode [--grey] INPUT OUTPUT\n", stderr);
    return 2;
  }
  const char* input = argv[grey ? 2 : 1];
  const char* output = argv[grey ? 3 : 2];
  int width, height, channels;
  unsigned char* pixels = stbi_load(input, &width, &height, &channels, grey ? 1 : 3);
  if (pixels == nullptr) {
    std::fprintf(stderr, "stb-decode: %s: %s\n", input, stbi_failure_reason());
    return 1;
  }
  int ok = stbi_write_bmp(output, width, height, grey ? 1 : 3, pixels);
  stbi_image_free(pixels);
  return ok ? 0 : 1;
}
