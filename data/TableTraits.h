// SPDX-License-Identifier: MIT
#pragma once

#include "data/CategoryFields.h"
#include "data/EntryFields.h"

namespace lw {

// One traits type per table; the row, companion and table-definition templates are
// instantiated over them, so the synced table and its local-only twin share all code
// but remain distinct types.
struct PromptCategoriesTraits {
    // TableRow instantiates this with RowField, so W decides how each column is stored while
    // CategoryFields alone lists the columns.
    template <template <typename> class W> using Fields = CategoryFields<W>;
    static constexpr const char* tableName = "prompt_categories";
    // TableRow::toString() writes this name before the bracketed field list.
    static constexpr const char* rowTypeName = "PromptCategory";
    static constexpr const char* companionTypeName = "PromptCategoriesCompanion";
    // A compile-time constant, so shared templates can branch on it without a runtime cost.
    static constexpr bool localOnly = false;
    static constexpr bool isCategory = true;
};

// Takes its columns from the same CategoryFields template as PromptCategoriesTraits, so a column
// added there reaches both tables at once. Only the names and localOnly differ.
struct PromptCategoriesLocalTraits {
    template <template <typename> class W> using Fields = CategoryFields<W>;
    static constexpr const char* tableName = "prompt_categories_local";
    static constexpr const char* rowTypeName = "PromptCategoryLocal";
    static constexpr const char* companionTypeName = "PromptCategoriesLocalCompanion";
    static constexpr bool localOnly = true;
    static constexpr bool isCategory = true;
};

// Built on EntryFields, so its rows have their own column list, and isCategory is false to tell
// the two kinds apart.
struct PromptEntriesTraits {
    template <template <typename> class W> using Fields = EntryFields<W>;
    static constexpr const char* tableName = "prompt_entries";
    static constexpr const char* rowTypeName = "PromptEntry";
    static constexpr const char* companionTypeName = "PromptEntriesCompanion";
    static constexpr bool localOnly = false;
    static constexpr bool isCategory = false;
};

// Shares EntryFields with PromptEntriesTraits, so column changes apply to both.
struct PromptEntriesLocalTraits {
    template <template <typename> class W> using Fields = EntryFields<W>;
    static constexpr const char* tableName = "prompt_entries_local";
    static constexpr const char* rowTypeName = "PromptEntryLocal";
    static constexpr const char* companionTypeName = "PromptEntriesLocalCompanion";
    static constexpr bool localOnly = true;
    static constexpr bool isCategory = false;
};

} // namespace lw
