// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace lw::bench {

// CLOCK_MONOTONIC in nanoseconds: the clock of the "lw-frame-timing" lines.
[[nodiscard]] qint64 monotonicNs();

// A program started with exactly the environment given, its standard output discarded and
// its standard error read line by line. The start time is taken right before the spawn.
class ChildProcess {
  public:
    ChildProcess(const QString& program, const QStringList& arguments, const QStringList& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }
    [[nodiscard]] qint64 startedNs() const { return m_startedNs; }
    [[nodiscard]] int stderrFd() const { return m_stderr; }

    // Reads what standard error holds without waiting.
    void readAvailable();
    // The first line (read so far or within timeoutMs) that starts with `prefix`, with the
    // prefix removed; earlier lines are dropped.
    std::optional<QByteArray> waitForLine(const QByteArray& prefix, int timeoutMs);
    // The number after `prefix` on the first such line read so far, consumed; else nullopt.
    std::optional<qint64> takeNumber(const QByteArray& prefix);
    [[nodiscard]] bool isRunning();
    // SIGTERM, up to `graceMs` to end, then SIGKILL; reaps the process.
    void stop(int graceMs = 5000);

  private:
    pid_t m_pid = -1;
    int m_stderr = -1;
    qint64 m_startedNs = 0;
    QByteArray m_partial;
    QList<QByteArray> m_lines;
};

// User plus system CPU time of a process (all threads) in seconds.
[[nodiscard]] std::optional<double> cpuSeconds(pid_t pid);

} // namespace lw::bench
