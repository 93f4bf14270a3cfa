// SPDX-License-Identifier: MIT
#include "templates/ProcessOpenCommandRunner.h"

#include <QCoro/QCoroProcess>

#include <QProcess>

#include <chrono>
#include <memory>

namespace lw {

// Runs the command in a child process, suspending instead of blocking while it starts and works,
// and gives up after 30 seconds.
QCoro::Task<bool> ProcessOpenCommandRunner::runOpenCommand(const QStringList& arguments) {
    using namespace std::chrono_literals;
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral("/usr/bin/open"));
    process->setArguments(arguments);
    const bool started = co_await qCoro(*process).start();
    if (!started)
        co_return false;
    const bool finished = co_await qCoro(*process).waitForFinished(30s);
    if (!finished) {
        // The killed child gets up to a second to end, so that the QProcess is not destroyed while
        // it still runs.
        process->kill();
        process->waitForFinished(1000);
        co_return false;
    }
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace lw
