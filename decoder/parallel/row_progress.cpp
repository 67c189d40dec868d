// SPDX-License-Identifier: MIT
#include "decoder/parallel/row_progress.h"

#include "platform/core/progress.h"

RowReport StartRowReport(Progress* progress, int start_y, int mcu_height, int total,
                         uint32_t mcus_per_row, uint32_t rows) {
  return RowReport{progress, start_y, mcu_height, total, mcus_per_row, rows, 0, 0};
}

// Resumes at the first item still open after the last call, so finished items are not scanned
// again. With items of 100 and 80 MCUs, the first done and the second at 30, it returns 130.
uint32_t McusDoneFromTop(RowReport* report, const WorkItem* items, int count) {
  int i = report->first_open_item;
  // `ready` is tested first: its acquire load pairs with the release store in SetSegment, so
  // `mcu_count` is read only once set.
  while (i < count && items[i].ready.load(std::memory_order_acquire) &&
         items[i].done.load(std::memory_order_acquire) == items[i].mcu_count) {
    ++i;
  }
  report->first_open_item = i;
  if (i < count && items[i].ready.load(std::memory_order_acquire)) {
    return items[i].first_mcu + items[i].done.load(std::memory_order_acquire);
  }
  // The item at `i` has no known place yet, or none is left, so the count stops where the item
  // before ends.
  return i == 0 ? 0 : items[i - 1].first_mcu + items[i - 1].mcu_count;
}

int OutYAfterRows(const RowReport& report, uint32_t rows) {
  // out_y falls as rows complete: from 100 with rows of 16 lines, two rows leave 68.
  return report.start_y - static_cast<int>(rows) * report.mcu_height;
}

void ReportRows(RowReport* report, uint32_t mcus_done, bool serve_anyway) {
  uint32_t rows_done = report->mcus_per_row == 0 ? 0 : mcus_done / report->mcus_per_row;
  // The writers report after every row but the last.
  uint32_t reportable = report->rows > 0 ? report->rows - 1 : 0;
  if (rows_done > reportable) rows_done = reportable;
  if (rows_done <= report->reported_rows) {
    if (serve_anyway) {
      ShowProgress(report->progress, OutYAfterRows(*report, report->reported_rows), report->total);
    }
    return;
  }
  while (report->reported_rows < rows_done) {
    // Counted before the call, since the out_y passed is the one after this row.
    ++report->reported_rows;
    ShowProgress(report->progress, OutYAfterRows(*report, report->reported_rows), report->total);
  }
}
