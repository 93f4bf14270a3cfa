// SPDX-License-Identifier: MIT
#pragma once

#include "data/Batch.h"
#include "data/Tables.h"

#include <QList>

namespace lw {

// Adds to `batch` one plain insert per category, in list order, then one per prompt,
// in list order. Both lists belong to one table pair: the synced tables or the
// local-only twins.
template <typename CategoryCompanion, typename EntryCompanion>
requires(
    CategoryCompanion::TableTraits::isCategory && !EntryCompanion::TableTraits::isCategory &&
    CategoryCompanion::TableTraits::localOnly ==
        EntryCompanion::TableTraits::localOnly) void insertImportRows(Batch& batch,
                                                                      const QList<CategoryCompanion>&
                                                                          categories,
                                                                      const QList<EntryCompanion>& prompts) {
    for (const auto& category : categories)
        batch.insert(category);
    for (const auto& prompt : prompts)
        batch.insert(prompt);
}

} // namespace lw
