// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/SortOrderChanges.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace lw::sortorder {

// The place of a new item over the stored values overlaid with those in flight: 0 when
// none is known, else the smallest minus 1 (newOnTop) or the largest plus 1.
[[nodiscard]] double next(const QHash<QString, double>& stored, const QHash<QString, double>& pending, bool newOnTop);

// The new order for a reorder: the given ids that exist, in their order, then every
// other current id in current order. None when that equals the current order; else the
// positions of the ids whose stored value differs by more than 1e-7 (a later position
// of the same id replaces an earlier one).
[[nodiscard]] std::optional<SortOrderChanges> reorderChanges(const QStringList& current, const QStringList& ids,
                                                             const QHash<QString, double>& stored);

} // namespace lw::sortorder
