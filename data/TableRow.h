// SPDX-License-Identifier: MIT
#pragma once

#include "data/FieldKinds.h"
#include "data/FieldValues.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace lw {

// What a read of a table yields: an immutable value with the fields of its table in
// column order. Rows of different tables are different types and never compare equal.
template <typename Traits> struct TableRow : Traits::template Fields<RowField> {
    using TableTraits = Traits;
    using Fields = typename Traits::template Fields<RowField>;
    static constexpr auto members = Fields::members;

    // Texts by content, integers by value, times by instant and zone kind, sortOrder
    // numerically (NaN equals nothing).
    friend bool operator==(const TableRow& a, const TableRow& b) {
        bool equal = true;
        forEachFieldPair(a, b, [&](std::size_t, const auto& x, const auto& y) { equal = equal && x == y; });
        return equal;
    }

    friend size_t qHash(const TableRow& row, size_t seed = 0) {
        size_t h = seed;
        forEachField(row, [&](std::size_t, const auto& field) {
            h = fieldvalues::hash(field, h) ^ (h * 31 + 0x9e3779b9u);
        });
        return h;
    }

    // Texts and integers as they are, times as milliseconds since the epoch (rounded
    // down), deletedAt and lastModifiedBy as null when absent.
    [[nodiscard]] QJsonObject toJson() const {
        QJsonObject json;
        forEachField(*this, [&](std::size_t i, const auto& field) {
            json.insert(QLatin1StringView(Fields::columnSpecs[i].field), fieldvalues::toJson(field));
        });
        return json;
    }

    // PromptCategory(id: …, userId: …, …, lastModifiedBy: …)
    [[nodiscard]] QString toString() const {
        QStringList parts;
        forEachField(*this, [&](std::size_t i, const auto& field) {
            parts.append(QLatin1StringView(Fields::columnSpecs[i].field) + QStringLiteral(": ") +
                         fieldvalues::toText(field));
        });
        return QLatin1StringView(Traits::rowTypeName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    }
};

} // namespace lw

// Rows hold only texts, numbers and times, all of which may be moved in memory, so
// lists of rows grow by reallocation instead of element-wise moves.
template <typename Traits> class QTypeInfo<lw::TableRow<Traits>> {
  public:
    enum {
        isComplex = true,
        isRelocatable = true,
        isPointer = false,
        isIntegral = false,
        isValueInitializationBitwiseZero = false,
    };
};
