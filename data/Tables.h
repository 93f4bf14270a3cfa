// SPDX-License-Identifier: MIT
#pragma once

#include "data/TableDefinition.h"
#include "data/TableTraits.h"

namespace lw {

using PromptCategoriesTable = TableDefinition<PromptCategoriesTraits>;
using PromptCategoriesLocalTable = TableDefinition<PromptCategoriesLocalTraits>;
using PromptEntriesTable = TableDefinition<PromptEntriesTraits>;
using PromptEntriesLocalTable = TableDefinition<PromptEntriesLocalTraits>;

using PromptCategoryRow = PromptCategoriesTable::Row;
using PromptCategoryLocal = PromptCategoriesLocalTable::Row;
using PromptEntryRow = PromptEntriesTable::Row;
using PromptEntryLocal = PromptEntriesLocalTable::Row;

using PromptCategoriesCompanion = PromptCategoriesTable::Companion;
using PromptCategoriesLocalCompanion = PromptCategoriesLocalTable::Companion;
using PromptEntriesCompanion = PromptEntriesTable::Companion;
using PromptEntriesLocalCompanion = PromptEntriesLocalTable::Companion;

} // namespace lw
