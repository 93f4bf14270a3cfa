// SPDX-License-Identifier: MIT
#pragma once

#include "engine/log/Logger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace lw {

class HomeMessages;

// Starts a task that a page action began and does not wait for it. A failure never
// reaches the event loop: it is logged on the page's logger, shown as an error toast
// with the error's text (a full disk in the user's words, the database's detail only in
// the log), and `restore` (when given) puts the page back into a
// consistent state. Nothing is shown once `page` is gone.
void runUiTask(QPointer<QObject> page, const Logger& log, HomeMessages& messages, QCoro::Task<> task,
               std::function<void()> restore = {});

} // namespace lw
