// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// One term of a query's order.
struct OrderingTerm {
    QString column;
    bool descending = false;

    [[nodiscard]] static OrderingTerm asc(const QString& column) { return {column, false}; }
    [[nodiscard]] static OrderingTerm desc(const QString& column) { return {column, true}; }
};

} // namespace lw
