// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

namespace lw {

struct SyncDatabaseOptions {
    // User versions the file may carry; any other fails the open before anything is
    // written. Empty accepts every version.
    QList<int> acceptedUserVersions;
    QString loggerName = QStringLiteral("PowerSync");
};

} // namespace lw
