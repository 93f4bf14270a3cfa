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
    qsizetype previousCount = 0;
    qsizetype nextCount = 0;
    // The ids only the new list has, in its order, and those only the previous one had,
    // in that one's order.
    QStringList added;
    QStringList removed;
    std::optional<qsizetype> mergeLocalCount;
    bool dispatched = false;

    // The counts and the two differences from the whole id lists.
    void setIds(const QStringList& previousIds, const QStringList& nextIds);

    // None when nothing was dispatched and no id came or went; else the message after
    // `prefix` ("Category rows update: ").
    [[nodiscard]] std::optional<QString> message(const QString& prefix) const;
};

} // namespace lw
