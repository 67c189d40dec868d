// SPDX-License-Identifier: MIT
// Smooth resampling of a picture to another size: bilinear where it is enlarged, the average of
// the covered source pixels (each weighed by how much of it is covered) where it is shrunk.
// Each axis is resampled on its own; only the destination pixels asked for are computed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The source pixels behind a run of destination pixels along one axis.
struct AxisWeights {
  std::vector<int> first;      // per destination pixel: its first source pixel
  std::vector<int> count;      // and the number of source pixels that make it
  std::vector<float> weights;  // those pixels' weights, pixel after pixel; each run sums to 1
};

// Destination pixels [dest_first, dest_first + dest_count) of an axis along which
// `source_size` source pixels are spread over `dest_size` destination pixels.
AxisWeights SmoothAxis(int source_size, int dest_size, int dest_first, int dest_count);

// Fills `count` pixels (0xFFRRGGBB) of source row `row` from source column `first` on. A large
// resample calls it from several threads at once, for different rows.
using SourceRowReader = std::function<void(int row, int first, int count, uint32_t* pixels)>;

// Writes the destination block that `columns` and `rows` describe into `target` (0xFFRRGGBB,
// `target_stride` pixels from one row to the next). Each row's pixels are those that resampling
// that row alone gives.
void ResampleSmoothly(const AxisWeights& columns, const AxisWeights& rows,
                      const SourceRowReader& read, uint32_t* target, size_t target_stride);
