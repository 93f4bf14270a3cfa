// SPDX-License-Identifier: MIT
#include "data/state/ImportProgress.h"

#include <algorithm>
#include <array>

namespace lw {

namespace {

// Where each step starts on the bar; the next entry is where it ends. For 53,000 prompts
// the checks take about 0.4 s (half of it decoding the JSON), the transaction about 0.7 s
// and the lists about 0.3 s; reading the file is quick.
constexpr std::array<double, 6> kStepStarts{0.0, 0.05, 0.2, 0.4, 0.92, 1.0};

} // namespace

void ImportProgress::begin(Step step, qint64 total) {
    // The old step's count must not be read against the new step's total.
    m_total.store(0);
    m_done.store(0);
    m_step.store(int(step));
    m_total.store(std::max<qint64>(total, 0));
}

double ImportProgress::fraction() const {
    const int step = std::clamp(m_step.load(), 0, int(kStepStarts.size()) - 2);
    const qint64 total = m_total.load();
    const qint64 done = m_done.load();
    const double start = kStepStarts[std::size_t(step)];
    const double share = kStepStarts[std::size_t(step) + 1] - start;
    const double within = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
    return start + share * within;
}

} // namespace lw
