// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace lw {

// Runs `task` to its end with nobody awaiting it (a signal's handler, a tap): a failure is
// logged as a warning, `failure` with the error's text, and never reaches the event loop.
void runDetached(QCoro::Task<> task, Logger log, QString failure);

} // namespace lw
