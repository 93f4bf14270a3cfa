// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptEntry.h"

#include <QList>
#include <QSet>

namespace lw {

// What the prompt holder publishes: every prompt of the active user, trashed ones
// included, in published order; `loaded` as in CategoriesState; the ids the main page
// shows collapsed, as a copy taken when the state was made.
struct PromptsState {
    QList<PromptEntry> prompts;
    bool loaded = false;
    QSet<QString> collapsedIds;
    // As CategoriesState::error.
    QString error;

    friend bool operator==(const PromptsState&, const PromptsState&) = default;
};

} // namespace lw
