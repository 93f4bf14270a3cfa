// SPDX-License-Identifier: MIT
#include "bench/startup/ChildProcess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lw::bench {

// Starts a program with posix_spawn, turns its standard error into lines, and ends and reaps it.
// readAvailable() moves bytes from the pipe into m_partial and finished lines on to m_lines;
// waitForLine() and takeNumber() both consume that one list, so a line dropped by one is lost to
// the other. isRunning() is more than a query: it reaps an ended child and sets m_pid to -1, after
// which pid() no longer names it. Start time and deadlines share the monotonic clock read here.
qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           const QStringList& environment) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the duplicate made on descriptor 2 does
    // not inherit the flag and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);

    // storage owns the bytes that argv and envp point into, so it must live until the spawn has
    // returned.
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    // Marks where arguments end and environment begins: with 2 arguments and 3 variables it is 3,
    // so entries 0 to 2 go to argv and 3 to 5 to envp.
    const std::size_t argCount = storage.size();
    for (const QString& e : environment)
        storage.push_back(e.toLocal8Bit());
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::size_t i = 0; i < storage.size(); ++i)
        (i < argCount ? argv : envp).push_back(storage[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    m_startedNs = monotonicNs();
    // posix_spawn does not search PATH, so program has to be a usable path.
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the pipe would never report end of file.
    close(pipeFds[1]);
    if (rc != 0) {
        // The destructor does not run when a constructor throws, so the read end is closed by
        // hand.
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + program.toStdString());
    }
    m_stderr = pipeFds[0];
    // Without O_NONBLOCK the read loop in readAvailable() would hang on an empty pipe.
    fcntl(m_stderr, F_SETFL, fcntl(m_stderr, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    stop();
    if (m_stderr >= 0)
        close(m_stderr);
}

void ChildProcess::readAvailable() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_stderr, buffer, sizeof buffer);
        // Zero is end of file; a negative result is usually just an empty pipe.
        if (n <= 0)
            break;
        m_partial.append(buffer, n);
    }
    qsizetype newline;
    // Text after the last newline waits for more: "ab\ncd" yields the line "ab" and keeps "cd".
    while ((newline = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(m_partial.left(newline));
        m_partial.remove(0, newline + 1);
    }
}

std::optional<QByteArray> ChildProcess::waitForLine(const QByteArray& prefix, int timeoutMs) {
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        readAvailable();
        while (!m_lines.isEmpty()) {
            const QByteArray line = m_lines.takeFirst();
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        const qint64 left = (deadline - monotonicNs()) / 1000000;
        if (left <= 0 || !isRunning())
            return std::nullopt;
        pollfd p{m_stderr, POLLIN, 0};
        // Waits at most 100 ms at a time, so the end of the process is noticed well before a long
        // deadline.
        poll(&p, 1, int(std::min<qint64>(left, 100)));
    }
}

std::optional<qint64> ChildProcess::takeNumber(const QByteArray& prefix) {
    readAvailable();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].startsWith(prefix)) {
            bool ok = false;
            const qint64 value = m_lines[i].mid(prefix.size()).trimmed().toLongLong(&ok);
            // Removes the match and all lines before it, even when the number does not parse.
            m_lines.remove(0, i + 1);
            if (ok)
                return value;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool ChildProcess::isRunning() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        // Once reaped, the pid may be reused by the system; forgetting it keeps stop() from
        // signalling a stranger.
        m_pid = -1;
        return false;
    }
    return true;
}

void ChildProcess::stop(int graceMs) {
    if (!isRunning())
        return;
    kill(m_pid, SIGTERM);
    // Checks every 20 ms; the default grace of 5000 ms gives 250 checks.
    for (int waited = 0; waited < graceMs; waited += 20) {
        if (!isRunning())
            return;
        usleep(20000);
    }
    kill(m_pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait just collects the child.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::optional<double> cpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold blanks; fields are counted after it.
    const qsizetype close = text.lastIndexOf(')');
    // Skipping ") " makes index 0 the file's field 3, so fields 14 and 15 sit at indexes 11 and
    // 12.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Fields 14 and 15 of the file (utime, stime) are 12 and 13 after the name.
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    // At 100 ticks a second, 250 user and 50 system ticks give 3.0 seconds.
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

} // namespace lw::bench
