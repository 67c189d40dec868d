// SPDX-License-Identifier: MIT
#include "tests/support/photo.h"

#include <cstdio>

namespace {

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u;
  h ^= seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Smoothstep weight of t / period, scaled to 0..4096.
int32_t Smooth(int32_t t, int32_t period) {
  int64_t f = (static_cast<int64_t>(t) << 12) / period;  // 0..4095
  return static_cast<int32_t>((f * f * (3 * 4096 - 2 * f)) >> 24);
}

// Value noise of one octave: lattice values 0..255 every `period` pixels, interpolated.
int32_t ValueNoise(int32_t x, int32_t y, int32_t period, uint32_t seed) {
  int32_t ix = x / period, iy = y / period;
  int32_t wx = Smooth(x - ix * period, period), wy = Smooth(y - iy * period, period);
  int32_t a = Hash(ix, iy, seed) & 255, b = Hash(ix + 1, iy, seed) & 255;
  int32_t c = Hash(ix, iy + 1, seed) & 255, d = Hash(ix + 1, iy + 1, seed) & 255;
  int32_t top = a * 4096 + (b - a) * wx, bottom = c * 4096 + (d - c) * wx;
  return static_cast<int32_t>(
      (static_cast<int64_t>(top) * 4096 + static_cast<int64_t>(bottom - top) * wy) >>
      24);  // 0..255
}

// Several octaves from `period` down to 2 pixels, each half the weight of the one before.
int32_t Fractal(int32_t x, int32_t y, int32_t period, uint32_t seed) {
  int32_t sum = 0, weight = 128, total = 0;
  for (; period >= 2; period /= 2, weight /= 2, ++seed) {
    sum += ValueNoise(x, y, period, seed) * weight;
    total += weight;
  }
  return sum / total;  // 0..255
}

int32_t Clamp(int32_t v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

struct Rgb {
  int32_t r, g, b;
};

Rgb Mix(Rgb a, Rgb b, int32_t t) {  // t in 0..256
  return {a.r + (b.r - a.r) * t / 256, a.g + (b.g - a.g) * t / 256, a.b + (b.b - a.b) * t / 256};
}

// The scene at one pixel, before sensor noise.
Rgb Scene(int32_t x, int32_t y, int32_t width, int32_t height) {
  // A wavy horizon at about a third of the height.
  int32_t horizon = height * 35 / 100 + (ValueNoise(x, 0, 300, 7) - 128) * height / 1200;
  Rgb colour;
  if (y < horizon) {
    // Sky: a smooth gradient with large soft clouds.
    int32_t t = y * 256 / (horizon > 0 ? horizon : 1);
    colour = Mix({40, 90, 190}, {170, 200, 235}, t);
    int32_t cloud = ValueNoise(x, y, 256, 11) + ValueNoise(x, y, 96, 12) / 2 - 160;
    if (cloud > 0)
      colour = Mix(colour, {245, 245, 250}, cloud * 256 / 100 > 256 ? 256 : cloud * 256 / 100);
  } else {
    // Ground: grass and earth mixed by a coarse pattern, detailed by fine texture.
    int32_t mix = Fractal(x, y, 128, 21);
    int32_t detail = Fractal(x, y, 16, 31) - 128;
    colour = Mix({70, 120, 40}, {130, 95, 60}, Clamp((mix - 96) * 4));
    colour.r += detail * 3 / 4, colour.g += detail, colour.b += detail / 2;
  }
  // Buildings: flat walls with a grid of windows, hard edges against sky and ground.
  int32_t unit = width / 40;
  for (int32_t k = 0; k < 5; ++k) {
    int32_t left = width * (8 + 17 * k) / 100, right = left + unit * (3 + k % 3);
    int32_t top = horizon - height * (10 + 7 * ((k * 3) % 5)) / 100;
    if (x < left || x >= right || y < top || y >= horizon + height / 20) continue;
    Rgb wall = {150 - 15 * k, 140 - 10 * k, 130 + 8 * k};
    int32_t wx = (x - left) % (unit / 2 + 1), wy = (y - top) % (unit / 2 + 1);
    bool window = wx > unit / 8 && wx < unit / 3 && wy > unit / 8 && wy < unit / 3;
    colour = window ? Rgb{230, 210, 120} : wall;
  }
  // A disc and a diagonal road.
  int32_t dx = x - width * 3 / 4, dy = y - height * 18 / 100, radius = height / 12;
  if (dx * dx + dy * dy < radius * radius) colour = {250, 220, 90};
  int32_t road = (x - width / 2) * 3 - (y - height) * 2;
  if (y > horizon && road > -height / 8 && road < height / 8) {
    colour = {90, 90, 95};
    if (road > -height / 100 && road < height / 100 && (y / 40) % 2 == 0) colour = {240, 240, 240};
  }
  return colour;
}

}  // namespace

std::vector<uint8_t> MakePhoto(int width, int height, int channels) {
  std::vector<uint8_t> samples(static_cast<size_t>(width) * height * channels);
  size_t i = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      Rgb c = Scene(x, y, width, height);
      int32_t noise = static_cast<int32_t>(Hash(x, y, 99) % 7) - 3;
      int32_t r = Clamp(c.r + noise), g = Clamp(c.g + noise), b = Clamp(c.b + noise);
      if (channels == 1) {
        samples[i++] = static_cast<uint8_t>((77 * r + 150 * g + 29 * b) >> 8);
      } else {
        samples[i++] = static_cast<uint8_t>(r);
        samples[i++] = static_cast<uint8_t>(g);
        samples[i++] = static_cast<uint8_t>(b);
      }
    }
  }
  return samples;
}

bool WritePhotoPnm(const std::string& path, int width, int height, int channels) {
  std::vector<uint8_t> samples = MakePhoto(width, height, channels);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "%s\n%d %d\n255\n", channels == 1 ? "P5" : "P6", width, height);
  bool ok = std::fwrite(samples.data(), 1, samples.size(), file) == samples.size();
  return std::fclose(file) == 0 && ok;
}
