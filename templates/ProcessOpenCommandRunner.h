// SPDX-License-Identifier: MIT
#pragma once

#include "templates/OpenCommandRunner.h"

namespace lw {

// Runs /usr/bin/open as a child process. The absolute path keeps a program of the same name
// elsewhere on PATH from being run.
class ProcessOpenCommandRunner : public OpenCommandRunner {
  public:
    QCoro::Task<bool> runOpenCommand(const QStringList& arguments) override;
};

} // namespace lw
