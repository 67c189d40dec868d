// SPDX-License-Identifier: MIT
// Progress of a parallel decode as the thread that called the decoder shows it: the output rows
// done from the top of the picture. The work is cut into items, each a run of MCUs in picture
// order; a worker publishes how many MCUs of its item it has written, and the calling thread
// counts the MCUs done without a gap from the first and tells the progress of every MCU row
// that they complete, in order, with the arguments that the writers give it, so the percentages
// are those of the sequential decoder and never go back. While no row completes, it calls
// the progress again with the row last reported, so that the window goes on serving messages.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/core/progress.h"

// One run of MCUs. Its place is set before `ready`; `done` is written by the worker that has
// the item and read by the caller.
struct alignas(64) WorkItem {  // one to a cache line: workers write their own
  uint32_t first_mcu;
  uint32_t mcu_count;
  std::atomic<bool> ready;
  std::atomic<uint32_t> done;
};

struct RowReport {
  Progress* progress;
  int start_y;     // out_y of the first MCU row
  int mcu_height;  // output lines of one MCU row
  int total;       // the output height, as the writers pass it
  uint32_t mcus_per_row;
  uint32_t rows;           // MCU rows of the picture
  uint32_t reported_rows;  // rows for which the progress has been called
  int first_open_item;     // the first item not yet wholly done
};

// The report of a picture whose first MCU row starts at out_y `start_y`.
RowReport StartRowReport(Progress* progress, int start_y, int mcu_height, int total,
                         uint32_t mcus_per_row, uint32_t rows);
// The MCUs done without a gap from the first, over `count` items in picture order, as far as
// the items are ready.
uint32_t McusDoneFromTop(RowReport* report, const WorkItem* items, int count);
// Calls the progress for every row that `mcus_done` completes and that has not been reported,
// except the last row of the picture, for which the writers never call it. With no new row, and
// `serve_anyway`, calls it once with the row last reported.
void ReportRows(RowReport* report, uint32_t mcus_done, bool serve_anyway);
// The out_y that the writers leave after `rows` MCU rows.
int OutYAfterRows(const RowReport& report, uint32_t rows);
