// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <QStringList>

namespace lw {

// Runs the macOS "open" command with separate arguments (no shell). Only used where the host
// platform has that command; true when it ran and exited with 0.
class OpenCommandRunner {
  public:
    OpenCommandRunner() = default;
    OpenCommandRunner(const OpenCommandRunner&) = delete;
    OpenCommandRunner& operator=(const OpenCommandRunner&) = delete;
    virtual ~OpenCommandRunner() = default;

    virtual QCoro::Task<bool> runOpenCommand(const QStringList& arguments) = 0;
};

} // namespace lw
