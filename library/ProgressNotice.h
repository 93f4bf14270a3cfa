// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <functional>

namespace lw {

struct LibraryContext;

// A message with a progress bar for work that goes on while the window keeps drawing (an
// import, a bulk trash or restore): shown once the work has taken a second, moved on as
// `fraction` grows, for as long as the notice lives; the outcome's message replaces it.
// The bar never goes back, and the message is shown anew before its 4 s would run out.
class ProgressNotice {
  public:
    static constexpr int kDelayMs = 1000;
    static constexpr int kStepMs = 100;
    static constexpr int kRenewMs = 3000;

    // `fraction`: 0 … 1, read on the window's thread.
    ProgressNotice(const LibraryContext& context, QString text, std::function<double()> fraction);
    ProgressNotice(const ProgressNotice&) = delete;
    ProgressNotice& operator=(const ProgressNotice&) = delete;

  private:
    void update();

    const LibraryContext& m_context;
    QString m_text;
    std::function<double()> m_fraction;
    double m_shown = -1;
    QElapsedTimer m_sinceShown;
    QTimer m_timer;
};

// How far work has come whose steps are known but not what goes on inside them (one
// database statement over 200,000 rows): a step done moves the bar to its end, and inside
// a step the bar creeps toward the step's end, slower the longer it takes, never reaching
// it. Used on the window's thread only.
class SteppedProgress {
  public:
    SteppedProgress() { m_clock.start(); }
    // The work is at `done` (0 … 1) and its current step ends at `next`.
    void enter(double done, double next);
    [[nodiscard]] double fraction() const;

  private:
    QElapsedTimer m_clock;
    double m_done = 0;
    double m_next = 0;
};

} // namespace lw
