// SPDX-License-Identifier: MIT
#pragma once

#include "app/window/TimerSource.h"

#include <QElapsedTimer>

namespace lw {

// Wall-clock timers of the running application (QElapsedTimer and QTimer).
class QtTimerSource final : public TimerSource {
  public:
    QtTimerSource();

    [[nodiscard]] qint64 nowMs() const override;
    void singleShot(int ms, QObject* context, std::function<void()> callback) override;

  private:
    QElapsedTimer m_clock;
};

} // namespace lw
