// SPDX-License-Identifier: MIT
#pragma once

#include "app/desktop/PlatformCheck.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace lw {

// Removes the plain files the application leaves in its own temporary directory. Only
// Android and iOS keep such a directory per application; on the desktop the temporary
// directory is shared with every other program, so there the action touches nothing.
class ClearCacheAction {
  public:
    // `temporaryDirectory` is the application's private temporary directory.
    explicit ClearCacheAction(QString temporaryDirectory, TargetPlatform platform = currentPlatform())
        : m_directory(std::move(temporaryDirectory)), m_platform(platform) {}

    // Never fails; failures are logged.
    QCoro::Task<void> run();

  private:
    QString m_directory;
    TargetPlatform m_platform;
};

} // namespace lw
