// SPDX-License-Identifier: MIT
// In-process timings with Google Benchmark: DecodeJpegFile on the benchmark's pictures in each
// mode (megapixels of the JPEG frame per second), and the hot routines alone: the Huffman
// decoding of a whole scan, the two inverse transforms and the eight writers.
//
//   kestrix-benchmark [--benchmark_filter=...]   (pictures from $KESTRIX_BENCH_PICTURES, made
//                                                 by bench/make_pictures.sh)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/decoder_state.h"
#include "decoder/fast/mcu_run.h"
#include "decoder/headers.h"
#include "decoder/input_buffer.h"
#include "decoder/scan.h"
#include "decoder/simd/transform_simd.h"
#include "decoder/transform_reference.h"
#include "output/output_image.h"
#include "output/writers.h"
#include "output/writers_fast.h"
#include "platform/core/file.h"
#include "platform/core/memory.h"
#include "platform/core/progress.h"

namespace {

constexpr size_t HUFFMAN_SCAN_BUFFER = size_t{512} << 10;

// The record of the benchmark's decodes and of the routines timed alone.
Decode& decoder = *new Decode();

std::string PicturePath(const std::string& name) {
  const char* folder = std::getenv("KESTRIX_BENCH_PICTURES");
  return std::string(folder != nullptr ? folder : "build-bench/pictures") + "/" + name;
}

// The file's bytes, registered as a memory file under its own path so that the disk is out of
// the timings.
struct LoadedFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

const LoadedFile& Load(const std::string& name) {
  static std::vector<LoadedFile*> loaded;
  for (const LoadedFile* file : loaded) {
    if (file->path == name) return *file;
  }
  std::ifstream in(PicturePath(name), std::ios::binary);
  auto* file = new LoadedFile{name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                         std::istreambuf_iterator<char>())};
  RegisterMemoryFile(file->path.c_str(), file->bytes.data(), file->bytes.size());
  loaded.push_back(file);
  return *file;
}

void DecodeWhole(benchmark::State& state, const std::string& name, uint8_t grey_only,
                 uint8_t size_mode) {
  const LoadedFile& file = Load(name);
  if (file.bytes.empty()) {
    state.SkipWithError("picture missing: run bench/make_pictures.sh");
    return;
  }
  double megapixels = 0;
  for (auto _ : state) {
    HGLOBAL image = DecodeInto(decoder, file.path.c_str(), grey_only, size_mode, nullptr);
    if (image == nullptr) {
      state.SkipWithError(decoder.ErrorText.c_str());
      return;
    }
    megapixels = decoder.frame.blocks_across * 8.0 * decoder.frame.blocks_down * 8.0 / 1e6;
    GlobalFree(image);
  }
  state.counters["MP/s"] = benchmark::Counter(megapixels * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

// Opens the file and reads its markers up to the first scan header, as the marker driver does,
// with every component's blocks only entropy-decoded.
bool StartFirstScan(const LoadedFile& file) {
  ResetDecode(decoder, file.path.c_str(), 0, SIZE_FULL, nullptr);
  decoder.frame.restart_interval = 0;
  decoder.call.input_file = OpenInputFile(file.path.c_str());
  if (decoder.call.input_file == nullptr || OpenInputBuffer(decoder) != 0 ||
      NextMarker(decoder) != 0xD8) {
    return false;
  }
  for (;;) {
    uint8_t code = NextMarker(decoder);
    if (code == 0xC0) {
      if (ReadFrameHeader(decoder) != 0) return false;
    } else if (code == 0xDA) {
      break;
    } else if (code == 0 || HandleTableMarker(decoder, code) != 0) {
      return false;
    }
  }
  if (ReadScanHeader(decoder) != 0) return false;
  UpdateScanLookups(decoder);
  for (int c = 0; c < decoder.frame.component_count; ++c)
    decoder.frame.components[c].decode_enabled = 0;
  return true;
}

// The MCUs of the scan through the fast path's bit reader and block decoding, without writing.
void HuffmanScanOnce() {
  static std::vector<uint8_t> bytes(HUFFMAN_SCAN_BUFFER + SOURCE_SLACK);
  alignas(16) static int16_t scratch[64];
  SourceBuffer source =
      MakeSourceBuffer(decoder.call.input_file, bytes.data(), HUFFMAN_SCAN_BUFFER);
  McuPlan plan;
  PlanMcu(decoder, &plan, decoder.scan.block_buffer, scratch);
  uint64_t file_size = InputFileSize(decoder.call.input_file);
  const uint32_t interval = decoder.frame.restart_interval;
  const uint64_t data_start = InputOffset(decoder, decoder.scan.input_buffer.cursor);
  SegmentPoint point{data_start * 8, {0, 0, 0, 0}};
  for (uint32_t mcu = 0, i = 0; mcu < decoder.frame.mcu_count; ++i) {
    uint32_t count = decoder.frame.mcu_count - mcu;
    if (interval != 0 && interval < count) count = interval;
    auto always = [](auto&&...) { return true; };
    if (RunMcus<false>(&source, &point, plan, count, always, always) != RunEnd::DONE) return;
    mcu += count;
    uint64_t at;
    if (mcu < decoder.frame.mcu_count) {
      if (!RestartMarkerBehind(&source, data_start, point.bit, i, file_size, &at)) return;
      point = SegmentPoint{(at + 1) * 8, {0, 0, 0, 0}};
    }
  }
}

void HuffmanScan(benchmark::State& state, const std::string& name) {
  const LoadedFile& file = Load(name);
  double megapixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool started = StartFirstScan(file);
    state.ResumeTiming();
    if (!started) {
      state.SkipWithError("cannot read the scan header");
      return;
    }
    // The fast path's MCU runs over each restart interval, as the scan driver runs them.
    HuffmanScanOnce();
    state.PauseTiming();
    CloseInputFile(decoder.call.input_file);
    GlobalFree(decoder.image.image_handle);
    megapixels = decoder.frame.blocks_across * 8.0 * decoder.frame.blocks_down * 8.0 / 1e6;
    state.ResumeTiming();
  }
  state.counters["MP/s"] = benchmark::Counter(megapixels * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

// Deterministic coefficient blocks as a photo at quality 90 has them: a DC term, and AC terms
// that grow rarer and smaller towards the high frequencies.
std::vector<int16_t> CoefficientBlocks(int count, bool half_size) {
  std::vector<int16_t> blocks(64 * static_cast<size_t>(count), 0);
  uint32_t seed = 1;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int b = 0; b < count; ++b) {
    int16_t* block = &blocks[64 * static_cast<size_t>(b)];
    block[0] = static_cast<int16_t>(static_cast<int>(next() % 2000) - 1000);
    for (int v = 0; v < 8; ++v) {
      for (int u = 0; u < 8; ++u) {
        if (u + v == 0 || next() % 16 >= static_cast<unsigned>(16 - 2 * (8 - u - v))) continue;
        int range = 16 * (16 - u - v);
        block[8 * v + u] = static_cast<int16_t>(static_cast<int>(next() % range) - range / 2);
      }
    }
    if (half_size) {
      for (int i = 0; i < 64; ++i) block[i] = static_cast<int16_t>(block[i] >> 3);
    }
  }
  return blocks;
}

template <void (*Transform)(int16_t*)>
void TransformBlocks(benchmark::State& state, bool half_size) {
  constexpr int COUNT = 1024;
  std::vector<int16_t> source = CoefficientBlocks(COUNT, half_size);
  std::vector<int16_t> work(source.size());
  for (auto _ : state) {
    std::memcpy(work.data(), source.data(), source.size() * sizeof(int16_t));
    for (int b = 0; b < COUNT; ++b) Transform(&work[64 * static_cast<size_t>(b)]);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

// A 4000 x 3000 picture of the layout, made as the frame header makes it, with one MCU of
// samples that each writer call converts and stores.
struct WriterCase {
  const char* name;
  McuWriter* writer;
  uint8_t layout;
  bool half_size;
  bool grey_output;
  int blocks;
};

void Writer(benchmark::State& state, WriterCase c) {
  decoder.frame.image_width = 4000;
  decoder.frame.image_height = 3000;
  decoder.frame.layout = c.layout;
  decoder.frame.grey_output = c.grey_output ? 1 : 0;
  decoder.image.half_size = c.half_size ? 1 : 0;
  decoder.frame.blocks_across = 500;
  decoder.frame.blocks_down = c.layout == LAYOUT_411 ? 376 : 375;
  ImageFrame frame{4000, 3000, c.layout, 500, decoder.frame.blocks_down, decoder.frame.grey_output};
  decoder.output = OutputCursor{};
  decoder.image.image_handle = CreateOutputImage(frame, &decoder.image.half_size, &decoder.output);
  if (decoder.image.image_handle == nullptr) {
    state.SkipWithError("no image");
    return;
  }
  decoder.output.image_bits = LockDibPixel(decoder.image.image_handle, 0, 0);
  const int start_y = decoder.output.out_y;
  // Smooth samples within the nominal range, different in every block.
  std::vector<int16_t> samples(64 * static_cast<size_t>(c.blocks));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>((i * 37 + (i >> 6) * 11) % 200 - 100);
  }
  std::vector<int16_t> blocks(samples);
  for (auto _ : state) {
    std::memcpy(blocks.data(), samples.data(), samples.size() * sizeof(int16_t));
    c.writer(&decoder.output, blocks.data());
    if (decoder.output.picture_done) {
      decoder.output.picture_done = 0;
      decoder.output.out_x = 0;
      decoder.output.out_y = start_y;
    }
  }
  int luma_blocks = c.layout == LAYOUT_411 ? 4 : c.layout == LAYOUT_422 ? 2 : 1;
  int64_t pixels = luma_blocks * (c.half_size ? 16 : 64);
  state.SetItemsProcessed(state.iterations() * pixels);
  UnlockDib(decoder.image.image_handle);
  GlobalFree(decoder.image.image_handle);
  decoder.image.image_handle = nullptr;
}

struct Mode {
  const char* name;
  uint8_t grey_only;
  uint8_t size_mode;
};

void RegisterAll() {
  const char* files[] = {"grey.jpg", "444.jpg", "422.jpg", "420.jpg", "420-restarts.jpg"};
  const Mode modes[] = {{"full", 0, SIZE_FULL},
                        {"half", 0, SIZE_HALF},
                        {"grey-full", 1, SIZE_FULL},
                        {"grey-half", 1, SIZE_HALF}};
  for (const char* file : files) {
    for (const Mode& mode : modes) {
      benchmark::RegisterBenchmark((std::string("Decode/") + file + "/" + mode.name).c_str(),
                                   DecodeWhole, std::string(file), mode.grey_only, mode.size_mode)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark((std::string("HuffmanScan/") + file).c_str(), HuffmanScan,
                                 std::string(file))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("InverseTransform8x8", TransformBlocks<InverseTransform8x8>, false);
  benchmark::RegisterBenchmark("InverseTransform4x4", TransformBlocks<InverseTransform4x4>, true);
  benchmark::RegisterBenchmark("InverseTransform8x8Simd", TransformBlocks<InverseTransform8x8Simd>,
                               false);
  benchmark::RegisterBenchmark("InverseTransform4x4Simd", TransformBlocks<InverseTransform4x4Simd>,
                               true);
  // The writer of every layout and size, in colour and in grey output: the one the decoder
  // uses, and the reference writer that it stands for.
  std::vector<WriterCase> writers;
  static std::deque<std::string> names;  // the benchmarks keep pointers to them
  for (uint8_t layout : {LAYOUT_Y, LAYOUT_422, LAYOUT_411, LAYOUT_444}) {
    int blocks = layout == LAYOUT_Y ? 1 : LumaBlockCount(layout) + 2;
    for (int variant = 0; variant < 8; ++variant) {
      bool half_size = variant & 1, grey = variant & 2, reference = variant & 4;
      if (layout == LAYOUT_Y && !grey) continue;
      names.push_back(std::string(LAYOUT_NAMES[layout]) + (half_size ? "/half" : "/full") +
                      (grey ? "/grey" : "") + (reference ? "/reference" : ""));
      writers.push_back({names.back().c_str(),
                         reference ? SelectReferenceMcuWriter(layout, half_size)
                                   : SelectMcuWriter(layout, half_size),
                         layout, half_size, grey, blocks});
    }
  }
  for (const WriterCase& c : writers) {
    benchmark::RegisterBenchmark((std::string("Writer/") + c.name).c_str(), Writer, c);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
