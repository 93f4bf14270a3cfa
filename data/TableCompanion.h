// SPDX-License-Identifier: MIT
#pragma once

#include "data/FieldKinds.h"
#include "data/FieldValues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace lw {

// A column name with the SQL value to write.
struct ColumnValue {
    QString column;
    QVariant value; // invalid for SQL NULL

    friend bool operator==(const ColumnValue&, const ColumnValue&) = default;
};

// What a write of a table takes: a partial row whose fields are each absent, present
// NULL or present with a value. A default-made companion has every field absent.
template <typename Traits> struct TableCompanion : Traits::template Fields<CompanionField> {
    using TableTraits = Traits;
    using Fields = typename Traits::template Fields<CompanionField>;
    static constexpr auto members = Fields::members;

    // Never set by the application and never written.
    Value<qint64> rowid;

    // The present fields in column order; times as time text, present NULL as NULL.
    [[nodiscard]] QList<ColumnValue> toColumns() const {
        QList<ColumnValue> columns;
        forEachField(*this, [&](std::size_t i, const auto& field) {
            if (field.isPresent())
                columns.append({QLatin1StringView(Fields::columnSpecs[i].name).toString(),
                                fieldvalues::presentToSql(field)});
        });
        return columns;
    }

    [[nodiscard]] bool hasPresentField() const {
        bool any = false;
        forEachField(*this, [&](std::size_t, const auto& field) { any = any || field.isPresent(); });
        return any;
    }

    // A copy with createdAt and updatedAt present; every other field keeps its state.
    [[nodiscard]] TableCompanion copyWithTimes(const DateTime& createdAt, const DateTime& updatedAt) const {
        TableCompanion copy = *this;
        copy.createdAt = createdAt;
        copy.updatedAt = updatedAt;
        copy.rowid = Value<qint64>::absent();
        return copy;
    }

    friend bool operator==(const TableCompanion& a, const TableCompanion& b) {
        bool equal = a.rowid == b.rowid;
        forEachFieldPair(a, b, [&](std::size_t, const auto& x, const auto& y) { equal = equal && x == y; });
        return equal;
    }

    // PromptCategoriesCompanion(id: Value(…), userId: Value.absent(), …, rowid: …)
    [[nodiscard]] QString toString() const {
        QStringList parts;
        forEachField(*this, [&](std::size_t i, const auto& field) {
            parts.append(QLatin1StringView(Fields::columnSpecs[i].field) + QStringLiteral(": ") +
                         fieldvalues::stateText(field));
        });
        parts.append(QStringLiteral("rowid: ") + fieldvalues::stateText(rowid));
        return QLatin1StringView(Traits::companionTypeName) + QLatin1Char('(') +
               parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
};

} // namespace lw
