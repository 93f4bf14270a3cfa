// SPDX-License-Identifier: MIT
#include "data/state/IdLists.h"

namespace lw {

// Filters a list of ids in one pass, with a hash set to spot repeats while the result list keeps
// the order.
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
