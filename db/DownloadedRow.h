// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lw {

// The state of one synced row as the sync service last sent it: the row's columns, or
// none when the row is gone.
struct DownloadedRow {
    QString table;
    QString id;
    std::optional<QVariantMap> data;
};

} // namespace lw
