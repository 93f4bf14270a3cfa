// SPDX-License-Identifier: MIT
#pragma once

#include "app/window/TimerSource.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace lw::test {

// A clock that moves only when the test calls advance(); due callbacks run inside
// advance(), in the order of their due time, with the clock set to that time (or left
// where it is when jump() moved it past).
class FakeTimerSource final : public TimerSource {
  public:
    [[nodiscard]] qint64 nowMs() const override { return m_now; }

    void singleShot(int ms, QObject* context, std::function<void()> callback) override {
        m_pending.push_back(Pending{m_now + ms, m_sequence++, context != nullptr, QPointer<QObject>(context),
                                    std::move(callback)});
    }

    void advance(qint64 ms) {
        const qint64 target = m_now + ms;
        for (;;) {
            auto next =
                std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
                    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
                });
            if (next == m_pending.end() || next->due > target)
                break;
            Pending due = std::move(*next);
            m_pending.erase(next);
            m_now = std::max(m_now, due.due);
            if (!due.hasContext || due.context)
                due.callback();
        }
        m_now = std::max(m_now, target);
    }

    // Moves the clock without running anything, as a busy event loop would.
    void jump(qint64 ms) { m_now += ms; }

    [[nodiscard]] std::size_t pendingCount() const { return m_pending.size(); }

  private:
    struct Pending {
        qint64 due;
        quint64 sequence;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    qint64 m_now = 1000;
    quint64 m_sequence = 0;
    std::vector<Pending> m_pending;
};

} // namespace lw::test
