// SPDX-License-Identifier: MIT
#pragma once

#include "data/state/PromptCategory.h"
#include "data/state/PromptEntry.h"

#include <QList>

namespace lw {

// What an import file holds once it has passed every check: one category per distinct
// id and the prompts whose category is among them, each in the order of the id's first
// appearance in the file.
struct ImportData {
    QList<PromptCategory> categories;
    QList<PromptEntry> prompts;
};

} // namespace lw
