// SPDX-License-Identifier: MIT
#include "data/AppSchema.h"

#include "data/AppDatabase.h"
#include "data/Tables.h"

namespace lw {

namespace {

// Translates the table layer's column descriptions into the schema and opening options for the
// sync client. describe reads names, types, nullability and indexes from a table's own
// definitions, so a column added there appears here without further edits. The schema is built on
// first use and shared afterwards.
SyncColumnType syncType(SqlType type) {
    switch (type) {
    case SqlType::Text:
        return SyncColumnType::Text;
    case SqlType::Integer:
        return SyncColumnType::Integer;
    case SqlType::Real:
        return SyncColumnType::Real;
    }
    return SyncColumnType::Text;
}

template <typename Table> SyncTable describe() {
    using Fields = typename Table::Fields;
    SyncTable table;
    table.name = Table::tableName();
    table.localOnly = Table::TableTraits::localOnly;
    for (const auto& column : Table::columns()) {
        if (column.name == QLatin1StringView("id"))
            continue;
        // The flag is turned round: the nullable deleted_at passes false, name passes true.
        table.columns.append({column.name, syncType(column.type), !column.nullable});
    }
    for (const auto& [name, columns] : Fields::indexSpecs) {
        SyncIndex index{QString::fromLatin1(name), {}};
        for (const char* column : columns) {
            // Index specs have a fixed number of slots, with nullptr in the unused ones:
            // sort_order yields one column, user_sort two.
            if (column)
                index.columns.append({QString::fromLatin1(column), true});
        }
        table.indexes.append(index);
    }
    return table;
}

} // namespace

const SyncSchema& syncSchema() {
    static const SyncSchema schema{{describe<PromptCategoriesTable>(), describe<PromptCategoriesLocalTable>(),
                                    describe<PromptEntriesTable>(), describe<PromptEntriesLocalTable>()}};
    return schema;
}

SyncDatabaseOptions syncDatabaseOptions() {
    SyncDatabaseOptions options;
    // The same two versions the migration job accepts: 0 for a new file and the current one.
    // Change both places together, or one layer will open a file the other refuses.
    options.acceptedUserVersions = {0, AppDatabase::schemaVersion};
    return options;
}

} // namespace lw
