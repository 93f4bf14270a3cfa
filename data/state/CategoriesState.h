// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"

#include <QList>

namespace lw {

// What the category holder publishes: every category of the active user, trashed ones
// included, in published order; `loaded` is false until the current source's first
// row list. Replaced as a whole, never modified.
struct CategoriesState {
    QList<PromptCategory> categories;
    bool loaded = false;
    // The text of the failure when the last read of the rows failed (rows then empty,
    // not loaded); empty otherwise.
    QString error;

    friend bool operator==(const CategoriesState&, const CategoriesState&) = default;
};

} // namespace lw
