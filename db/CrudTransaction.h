// SPDX-License-Identifier: MIT
#pragma once

#include "db/CrudEntry.h"

#include <QList>

#include <optional>

namespace lw {

// The queued changes of one local write transaction, in queue order. A change written
// outside any of the client's transactions (another process) forms one on its own.
struct CrudTransaction {
    std::optional<qint64> transactionId;
    QList<CrudEntry> crud;

    // The queue position up to which completing this transaction removes entries.
    [[nodiscard]] qint64 lastClientId() const { return crud.isEmpty() ? 0 : crud.last().clientId; }
};

} // namespace lw
