// SPDX-License-Identifier: MIT
#include "data/state/SortOrderRules.h"

#include <QSet>

#include <algorithm>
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

namespace {

constexpr double smallestGap = 1e-6;

// The longest run of ids, in the new order, whose stored values already rise: the
// indexes of its members.
std::vector<bool> keptInPlace(const std::vector<std::optional<double>>& values) {
    std::vector<std::size_t> tails; // index of the smallest last value of a run of each length
    std::vector<std::ptrdiff_t> previous(values.size(), -1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i])
            continue;
        const auto at = std::lower_bound(tails.begin(), tails.end(), *values[i],
                                         [&values](std::size_t t, double v) { return *values[t] < v; });
        if (at != tails.begin())
            previous[i] = std::ptrdiff_t(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(values.size(), false);
    for (std::ptrdiff_t i = tails.empty() ? -1 : std::ptrdiff_t(tails.back()); i >= 0;
         i = previous[std::size_t(i)])
        kept[std::size_t(i)] = true;
    return kept;
}

} // namespace

// The new value of every id of `order`. The ids whose stored values already rise in the
// new order keep them and only the others get new ones, between their neighbours: a
// reorder then writes only the rows that moved, and leaves every other row (and any
// change another device makes to it meanwhile) alone. Where the room between two
// neighbours is used up, all get the positions 0, 1, 2, ….
std::vector<double> placesFor(const QStringList& order, const QHash<QString, double>& stored) {
    const std::size_t n = std::size_t(order.size());
    std::vector<std::optional<double>> known(n);
    for (std::size_t j = 0; j < n; ++j) {
        const auto it = stored.constFind(order[qsizetype(j)]);
        if (it != stored.cend() && std::isfinite(*it))
            known[j] = *it;
    }
    const std::vector<bool> kept = keptInPlace(known);
    std::vector<double> places(n);
    std::optional<std::size_t> left;
    bool roomy = std::find(kept.begin(), kept.end(), true) != kept.end();
    for (std::size_t j = 0; j <= n && roomy; ++j) {
        if (j < n && !kept[j])
            continue;
        const std::size_t from = left ? *left + 1 : 0;
        const std::size_t count = j - from;
        if (count > 0) {
            const std::optional<double> low = left ? known[*left] : std::nullopt;
            const std::optional<double> high = j < n ? known[j] : std::nullopt;
            const double step = low && high ? (*high - *low) / double(count + 1) : 1.0;
            roomy = step >= smallestGap;
            for (std::size_t k = 0; k < count && roomy; ++k) {
                places[from + k] = low ? *low + step * double(k + 1) : *high - double(count - k);
            }
        }
        if (j < n)
            places[j] = *known[j];
        left = j;
    }
    if (!roomy) {
        for (std::size_t j = 0; j < n; ++j)
            places[j] = double(j);
    }
    return places;
}

std::optional<SortOrderChanges> reorderChanges(const QStringList& current, const QStringList& ids,
                                               const QHash<QString, double>& stored) {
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

    // A later place of the same id replaces an earlier one.
    QStringList unique;
    QSet<QString> seen;
    for (qsizetype j = order.size() - 1; j >= 0; --j) {
        if (!seen.contains(order[j])) {
            seen.insert(order[j]);
            unique.prepend(order[j]);
        }
    }
    const std::vector<double> values = placesFor(unique, stored);
    SortOrderChanges changes;
    for (qsizetype j = 0; j < unique.size(); ++j) {
        const auto storedIt = stored.constFind(unique[j]);
        if (storedIt != stored.cend() && std::abs(*storedIt - values[std::size_t(j)]) <= 1e-7)
            continue;
        changes.emplace_back(unique[j], values[std::size_t(j)]);
    }
    return changes;
}

} // namespace lw::sortorder
