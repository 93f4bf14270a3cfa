// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

// The diagnostics of one row list: counts, added and removed ids (at most five of each
// shown) and whether a new state went out. `mergeLocalCount` only for the synced source.
struct RowUpdateLog {
    QString source;
    QString userId;
    QStringList previousIds;
    QStringList nextIds;
    std::optional<qsizetype> mergeLocalCount;
    bool dispatched = false;

    // None when nothing was dispatched and no id came or went; else the message after
    // `prefix` ("Category rows update: ").
    [[nodiscard]] std::optional<QString> message(const QString& prefix) const;
};

} // namespace lw
