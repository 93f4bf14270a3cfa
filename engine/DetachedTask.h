// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lw {

// Runs `task` to its end with nobody awaiting it (a signal's handler, a tap): when it
// fails, `failed` runs inside the handler, so currentErrorText() and currentStackTrace()
// describe the error, and nothing reaches the event loop.
void runDetached(QCoro::Task<> task, std::function<void()> failed);

// The same, a failure logged as a warning: `failure` with the error's text.
void runDetached(QCoro::Task<> task, Logger log, QString failure);

} // namespace lw
