// SPDX-License-Identifier: MIT
#include "app/desktop/ClearCacheAction.h"

#include "engine/log/Logger.h"

#include <QDir>
#include <QFileInfo>

namespace lw {

namespace {

// Deletes the regular files directly inside one directory, going on to the next when one cannot be
// removed.
const Logger kClearCacheActionLog{QStringLiteral("ClearCacheAction")};

} // namespace

QCoro::Task<void> ClearCacheAction::run() {
    // An empty path must stop here, because QDir would take it for the current working directory.
    if (!isPlatformIn({TargetPlatform::Android, TargetPlatform::IOS}, m_platform) || m_directory.isEmpty())
        co_return;
    const QDir dir(m_directory);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // The filters also let through links to files and, with System, special files such as
        // FIFOs; those stay.
        if (entry.isSymLink() || !entry.isFile())
            continue;
        QFile file(entry.absoluteFilePath());
        if (!file.remove())
            kClearCacheActionLog.warning(QStringLiteral("Failed to delete file: ") + file.errorString());
    }
}

} // namespace lw
