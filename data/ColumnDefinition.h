// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

enum class SqlType { Text, Integer, Real };

// One column of a table definition.
struct ColumnDefinition {
    QString name;  // the SQL column, e.g. sort_order
    QString field; // the row and companion field, e.g. sortOrder
    QString tableName;
    SqlType type = SqlType::Text;
    bool nullable = false;
    bool requiredOnInsert = true;
    // Seen as a time through DateTimeTextConverter.
    bool isTime = false;
    // Filled with a new random UUID when an insert leaves it out (only `id`).
    bool hasClientDefault = false;
};

} // namespace lw
