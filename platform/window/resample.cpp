// SPDX-License-Identifier: MIT
#include "platform/window/resample.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include "platform/core/fan_out.h"

namespace {

// Where destination pixel d's centre falls between two source pixels, and their weights.
void BilinearTaps(int source_size, double scale, int d, AxisWeights* axis) {
  double centre = (d + 0.5) / scale - 0.5;
  int left = static_cast<int>(std::floor(centre));
  double right_share = centre - left;
  if (left < 0) left = 0, right_share = 0;
  if (left >= source_size - 1) left = source_size - 1, right_share = 0;
  axis->first.push_back(left);
  if (right_share == 0) {
    axis->count.push_back(1);
    axis->weights.push_back(1.0f);
    return;
  }
  axis->count.push_back(2);
  axis->weights.push_back(static_cast<float>(1 - right_share));
  axis->weights.push_back(static_cast<float>(right_share));
}

// The source span [d / scale, (d + 1) / scale) that destination pixel d covers, pixel by pixel.
void AreaTaps(int source_size, double scale, int d, AxisWeights* axis) {
  double low = d / scale, high = std::min((d + 1) / scale, double(source_size));
  int first = std::clamp(static_cast<int>(std::floor(low)), 0, source_size - 1);
  int end = std::clamp(static_cast<int>(std::ceil(high)), first + 1, source_size);
  axis->first.push_back(first);
  axis->count.push_back(end - first);
  for (int i = first; i < end; ++i) {
    double covered = std::min(high, i + 1.0) - std::max(low, double(i));
    axis->weights.push_back(static_cast<float>(std::max(covered, 0.0) / (high - low)));
  }
}

// A source row filtered along the columns: red, green and blue per destination column.
using FilteredRow = std::vector<float>;

FilteredRow FilterRow(const AxisWeights& columns, const SourceRowReader& read, int row,
                      std::vector<uint32_t>* pixels) {
  int low = columns.first.front();
  int high = columns.first.back() + columns.count.back();
  pixels->resize(high - low);
  read(row, low, high - low, pixels->data());
  FilteredRow filtered(3 * columns.first.size());
  const float* weight = columns.weights.data();
  for (size_t x = 0; x < columns.first.size(); ++x) {
    float red = 0, green = 0, blue = 0;
    const uint32_t* source = pixels->data() + (columns.first[x] - low);
    for (int i = 0; i < columns.count[x]; ++i, ++weight) {
      red += *weight * ((source[i] >> 16) & 0xFF);
      green += *weight * ((source[i] >> 8) & 0xFF);
      blue += *weight * (source[i] & 0xFF);
    }
    filtered[3 * x] = red;
    filtered[3 * x + 1] = green;
    filtered[3 * x + 2] = blue;
  }
  return filtered;
}

uint32_t ByteOf(float value) {
  return static_cast<uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// Destination rows [begin, end) into `target` (whose first row is row 0); row y's weights start
// at rows.weights[weight_at[y]].
void ResampleRows(const AxisWeights& columns, const AxisWeights& rows, size_t begin, size_t end,
                  const std::vector<size_t>& weight_at, const SourceRowReader& read,
                  uint32_t* target, size_t target_stride) {
  size_t width = columns.first.size();
  // Rows filtered along the columns, kept while later destination rows may need them: the
  // source rows of the destination rows only ever move forwards.
  std::map<int, FilteredRow> filtered;
  std::vector<uint32_t> pixels;
  std::vector<float> sum(3 * width);
  for (size_t y = begin; y < end; ++y) {
    filtered.erase(filtered.begin(), filtered.lower_bound(rows.first[y]));
    std::fill(sum.begin(), sum.end(), 0.0f);
    const float* weight = rows.weights.data() + weight_at[y];
    for (int i = 0; i < rows.count[y]; ++i, ++weight) {
      int row = rows.first[y] + i;
      auto found = filtered.find(row);
      if (found == filtered.end())
        found = filtered.emplace(row, FilterRow(columns, read, row, &pixels)).first;
      for (size_t k = 0; k < sum.size(); ++k) sum[k] += *weight * found->second[k];
    }
    uint32_t* out = target + y * target_stride;
    for (size_t x = 0; x < width; ++x)
      out[x] = 0xFF000000u | (ByteOf(sum[3 * x]) << 16) | (ByteOf(sum[3 * x + 1]) << 8) |
               ByteOf(sum[3 * x + 2]);
  }
}

// A large resample (a picture fitted to the window) is shared among threads in bands of
// destination rows: at most MOST_BANDS, each at least BAND_ROWS_MIN rows and BAND_WORK_MIN
// multiplications, below which a thread costs more than it saves.
constexpr size_t MOST_BANDS = 8;
constexpr size_t BAND_ROWS_MIN = 32;
constexpr size_t BAND_WORK_MIN = size_t{1} << 20;

}  // namespace

AxisWeights SmoothAxis(int source_size, int dest_size, int dest_first, int dest_count) {
  AxisWeights axis;
  if (source_size <= 0 || dest_size <= 0) return axis;
  double scale = static_cast<double>(dest_size) / source_size;
  for (int d = dest_first; d < dest_first + dest_count; ++d) {
    if (scale >= 1)
      BilinearTaps(source_size, scale, d, &axis);
    else
      AreaTaps(source_size, scale, d, &axis);
  }
  return axis;
}

void ResampleSmoothly(const AxisWeights& columns, const AxisWeights& rows,
                      const SourceRowReader& read, uint32_t* target, size_t target_stride) {
  if (columns.first.empty() || rows.first.empty()) return;
  size_t height = rows.first.size();
  // The weights that start each destination row, and the work: every tap of a row's columns
  // for every tap of a destination row.
  std::vector<size_t> weight_at(height + 1, 0);
  for (size_t y = 0; y < height; ++y) weight_at[y + 1] = weight_at[y] + rows.count[y];
  size_t work = columns.weights.size() * rows.weights.size();
  size_t bands = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), MOST_BANDS,
                                   height / BAND_ROWS_MIN, work / BAND_WORK_MIN});
  if (bands < 2) {
    ResampleRows(columns, rows, 0, height, weight_at, read, target, target_stride);
    return;
  }
  // Bands of destination rows side by side, each with rows filtered on its own, so that every
  // pixel is the one that a resample of its row alone gives.
  auto band_start = [&](size_t band) { return height * band / bands; };
  FanOut(bands, static_cast<int>(bands), [&](size_t band) {
    ResampleRows(columns, rows, band_start(band), band_start(band + 1), weight_at, read, target,
                 target_stride);
  });
}
