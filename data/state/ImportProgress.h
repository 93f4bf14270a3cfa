// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <atomic>

namespace lw {

// How far an import has come. The threads that do its steps count their work (the worker
// reads and checks the file, the database thread writes the rows) and the window's thread
// reads it for the progress bar. Each step owns a share of the bar, in the order the steps
// run, sized after where a large import spends its time; what is left after the writing
// is the lists taking up the new rows.
class ImportProgress {
  public:
    enum class Step { Reading, Decoding, Checking, Writing, Written };

    // Enters `step`, whose work is `total` units (0: one piece the bar cannot follow).
    void begin(Step step, qint64 total = 0);
    void advance(qint64 units = 1) { m_done.fetch_add(units, std::memory_order_relaxed); }
    // 0 … 1. A reader racing a change of step may see a little less than a moment before.
    [[nodiscard]] double fraction() const;

  private:
    std::atomic<int> m_step{int(Step::Reading)};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
};

} // namespace lw
