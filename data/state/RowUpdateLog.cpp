// SPDX-License-Identifier: MIT
#include "data/state/RowUpdateLog.h"

#include "engine/log/Diagnostics.h"

#include <QSet>

namespace lw {

using namespace Qt::Literals::StringLiterals;

// Compares two id lists as sets and renders the result as one diagnostics text. setIds() fills the
// counts and differences, the other fields are set directly, and message() reads them all. A list
// that only changed its order has no differences, so without a dispatch it gives no message.
void RowUpdateLog::setIds(const QStringList& previousIds, const QStringList& nextIds) {
    // Counts include duplicates, the differences ignore repeats of a shared id: from [a, a] to [a,
    // b] both counts are 2, added is [b], removed is empty.
    previousCount = previousIds.size();
    nextCount = nextIds.size();
    const QSet<QString> before(previousIds.begin(), previousIds.end());
    const QSet<QString> after(nextIds.begin(), nextIds.end());
    added.clear();
    for (const QString& id : nextIds) {
        if (!before.contains(id))
            added.append(id);
    }
    removed.clear();
    for (const QString& id : previousIds) {
        if (!after.contains(id))
            removed.append(id);
    }
}

std::optional<QString> RowUpdateLog::message(const QString& prefix) const {
    if (!dispatched && added.isEmpty() && removed.isEmpty())
        return std::nullopt;

    Diagnostics diagnostics;
    diagnostics.add(u"source"_s, source)
        .add(u"userId"_s, userId)
        .add(u"prevRowCount"_s, qint64(previousCount))
        .add(u"nextRowCount"_s, qint64(nextCount))
        .add(u"addedCount"_s, qint64(added.size()))
        .add(u"removedCount"_s, qint64(removed.size()));
    if (mergeLocalCount)
        diagnostics.add(u"mergeLocalCount"_s, qint64(*mergeLocalCount));
    diagnostics.add(u"replaceDispatched"_s, dispatched);
    // The preview is left out when empty and cut to the first five ids; with 8 added, addedCount
    // still says 8.
    if (!added.isEmpty())
        diagnostics.add(u"addedPreview"_s, QVariant(added.mid(0, 5)));
    if (!removed.isEmpty())
        diagnostics.add(u"removedPreview"_s, QVariant(removed.mid(0, 5)));
    return prefix + diagnostics.toString();
}

} // namespace lw
