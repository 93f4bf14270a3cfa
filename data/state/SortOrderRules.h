// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SortOrderChanges.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace lw::sortorder {

// The place of a new item over the stored values overlaid with those in flight: 0 when
// none is known, else the smallest minus 1 (newOnTop) or the largest plus 1.
[[nodiscard]] double next(const QHash<QString, double>& stored, const QHash<QString, double>& pending,
                          bool newOnTop);

// The values of the ids of `order`, in that order: the stored values of the longest run
// that already rises, new values between them for the rest (0, 1, 2, … for all when
// there is no room left).
[[nodiscard]] std::vector<double> placesFor(const QStringList& order, const QHash<QString, double>& stored);

// The new order for a reorder: the given ids that exist, in their order, then every
// other current id in current order. None when that equals the current order; else the
// new values (placesFor) of the ids whose stored value differs by more than 1e-7 (a
// later place of the same id replaces an earlier one).
[[nodiscard]] std::optional<SortOrderChanges>
reorderChanges(const QStringList& current, const QStringList& ids, const QHash<QString, double>& stored);

} // namespace lw::sortorder
