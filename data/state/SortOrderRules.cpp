// SPDX-License-Identifier: MIT
#include "data/state/SortOrderRules.h"

#include <QSet>

#include <cmath>

namespace lw::sortorder {

double next(const QHash<QString, double>& stored, const QHash<QString, double>& pending, bool newOnTop) {
    QHash<QString, double> known = stored;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        known.insert(it.key(), it.value());
    if (known.isEmpty())
        return 0;
    double smallest = known.cbegin().value();
    double largest = smallest;
    for (const double value : std::as_const(known)) {
        if (value < smallest)
            smallest = value;
        if (value > largest)
            largest = value;
    }
    return newOnTop ? smallest - 1 : largest + 1;
}

std::optional<SortOrderChanges> reorderChanges(const QStringList& current, const QStringList& ids, const QHash<QString, double>& stored) {
    if (ids.isEmpty() || current.isEmpty())
        return std::nullopt;
    const QSet<QString> present(current.begin(), current.end());
    QStringList order;
    for (const QString& id : ids) {
        if (present.contains(id))
            order.append(id);
    }
    if (order.size() != current.size()) {
        const QSet<QString> taken(order.begin(), order.end());
        for (const QString& id : current) {
            if (!taken.contains(id))
                order.append(id);
        }
    }
    if (order == current)
        return std::nullopt;

    SortOrderChanges changes;
    QHash<QString, std::size_t> indexOf;
    for (qsizetype j = 0; j < order.size(); ++j) {
        const QString& id = order[j];
        const double position = double(j);
        const auto storedIt = stored.constFind(id);
        if (storedIt != stored.cend() && std::abs(*storedIt - position) <= 1e-7)
            continue;
        const auto at = indexOf.constFind(id);
        if (at != indexOf.cend()) {
            changes[*at].second = position;
        } else {
            indexOf.insert(id, changes.size());
            changes.emplace_back(id, position);
        }
    }
    return changes;
}

} // namespace lw::sortorder
