// SPDX-License-Identifier: MIT
#include "data/state/IdChunks.h"

namespace lw {

// Prepares id lists for SQL statements: one helper cuts a list into bounded slices, the other
// drops empty and repeated ids.
QList<QStringList> chunksOf900(const QStringList& ids) {
    QList<QStringList> chunks;
    // With 2,000 ids the slices start at 0, 900 and 1800; mid() stops at the end, so the last
    // holds 200.
    for (qsizetype start = 0; start < ids.size(); start += idChunkSize)
        chunks.append(ids.mid(start, idChunkSize));
    return chunks;
}

QStringList distinctNonEmpty(const QStringList& ids) {
    QStringList result;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        result.append(id);
    }
    return result;
}

} // namespace lw
