// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lw {

class Container;
class StartupSteps;

// Sets the log threshold and the records' subscriber, then runs the start-up steps
// strictly one after the other and returns the state container with its four overrides.
QCoro::Task<std::unique_ptr<Container>> bootstrapApp(QStringList arguments, StartupSteps& steps,
                                                     LogRoot::Sink logSink = &printLogRecord);

// Log threshold ("-v"/"--verbose": everything, else INFO and above) and subscriber.
void configureLogging(const QStringList& arguments, LogRoot::Sink logSink);

} // namespace lw
