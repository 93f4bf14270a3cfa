// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace lw {

// The sync client's connection state. Records are replaced as a whole.
struct SyncStatus {
    bool connected = false;
    bool connecting = false;
    bool downloading = false;
    bool uploading = false;
    std::optional<QDateTime> lastSyncedAt;
    std::optional<bool> hasSynced;
    std::optional<QString> uploadError;
    std::optional<QString> downloadError;

    friend bool operator==(const SyncStatus&, const SyncStatus&) = default;
};

} // namespace lw

Q_DECLARE_METATYPE(lw::SyncStatus)
