// SPDX-License-Identifier: MIT
#include "library/ProgressNotice.h"

#include "library/HomeServices.h"
#include "library/LibraryContext.h"

#include <algorithm>
#include <cmath>

namespace lw {

ProgressNotice::ProgressNotice(const LibraryContext& context, QString text, std::function<double()> fraction)
    : m_context(context), m_text(std::move(text)), m_fraction(std::move(fraction)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { update(); });
    m_timer.start(kDelayMs);
}

void ProgressNotice::update() {
    const double fraction = std::max(m_shown, std::clamp(m_fraction(), 0.0, 1.0));
    // Whole percents: the bar cannot show less, and each message redraws the window.
    const bool moved = fraction - m_shown >= 0.01;
    if (m_shown < 0 || moved || m_sinceShown.elapsed() >= kRenewMs) {
        m_shown = fraction;
        m_sinceShown.start();
        m_context.messages.showProgressToast(m_text, fraction);
    }
    m_timer.setInterval(kStepMs);
}

void SteppedProgress::enter(double done, double next) {
    m_done = std::max(m_done, std::clamp(done, 0.0, 1.0));
    m_next = std::max(m_done, std::clamp(next, 0.0, 1.0));
    m_clock.restart();
}

double SteppedProgress::fraction() const {
    // Two thirds of the way to the step's end after two seconds, nine tenths after five.
    const double seconds = double(m_clock.elapsed()) / 1000;
    return m_done + (m_next - m_done) * (1 - std::exp(-seconds / 2.2));
}

} // namespace lw
