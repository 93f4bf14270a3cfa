// SPDX-License-Identifier: MIT
#pragma once

#include "db/SyncStatus.h"

#include <QMetaType>

namespace lw {

// What pages read of sync: whether it is on, whether a backend is configured, whether
// somebody is signed in, and the sync client's status record.
struct SyncState {
    bool enabled = false;
    bool configured = false;
    bool signedIn = false;
    SyncStatus status;
};

// Predicates over a status record.
[[nodiscard]] inline bool hasSyncError(const SyncStatus& s) {
    return s.downloadError.has_value() || s.uploadError.has_value();
}
[[nodiscard]] inline bool isSyncIdle(const SyncStatus& s) {
    return !s.connecting && !s.downloading && !s.uploading;
}
[[nodiscard]] inline bool isSyncActive(const SyncStatus& s) {
    return s.connected || s.connecting || s.downloading || s.uploading;
}
[[nodiscard]] inline bool isSyncSettled(const SyncStatus& s) {
    return hasSyncError(s) || (s.connected && isSyncIdle(s));
}

} // namespace lw

Q_DECLARE_METATYPE(lw::SyncState)
