// SPDX-License-Identifier: MIT
#pragma once

#include "data/FieldKinds.h"
#include "engine/time/DateTime.h"

#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace lw {

// The fields of the two category tables in column order; W is RowField or
// CompanionField.
template <template <typename> class W> struct CategoryFields {
    W<QString> id{};
    W<QString> userId{};
    W<QString> originId{};
    W<QString> name{};
    W<qint64> color{};
    W<qint64> icon{};
    W<DateTime> createdAt{};
    W<DateTime> updatedAt{};
    W<std::optional<DateTime>> deletedAt{};
    W<double> sortOrder{};
    W<std::optional<QString>> lastModifiedBy{};

    static constexpr auto members = std::make_tuple(
        &CategoryFields::id, &CategoryFields::userId, &CategoryFields::originId, &CategoryFields::name,
        &CategoryFields::color, &CategoryFields::icon, &CategoryFields::createdAt, &CategoryFields::updatedAt,
        &CategoryFields::deletedAt, &CategoryFields::sortOrder, &CategoryFields::lastModifiedBy);

    // name, field, type, nullable, required on insert, time, client default
    static constexpr std::array<ColumnSpec, 11> columnSpecs{{
        {"id", "id", SqlType::Text, false, false, false, true},
        {"user_id", "userId", SqlType::Text, false, true, false, false},
        {"origin_id", "originId", SqlType::Text, false, true, false, false},
        {"name", "name", SqlType::Text, false, true, false, false},
        {"color", "color", SqlType::Integer, false, true, false, false},
        {"icon", "icon", SqlType::Integer, false, true, false, false},
        {"created_at", "createdAt", SqlType::Text, false, true, true, false},
        {"updated_at", "updatedAt", SqlType::Text, false, true, true, false},
        {"deleted_at", "deletedAt", SqlType::Text, true, false, true, false},
        {"sort_order", "sortOrder", SqlType::Real, false, true, false, false},
        {"last_modified_by", "lastModifiedBy", SqlType::Text, true, false, false, false},
    }};

    // Columns whose texts repeat from row to row (the owner, the device that
    // wrote last): a read hands out one string per distinct text (see SharedTexts).
    static constexpr std::array<const char*, 2> repeatedTextColumns{"user_id", "last_modified_by"};

    // Index name and columns; user_origin as for the prompts (the restore's test).
    static constexpr std::array<std::pair<const char*, std::array<const char*, 2>>, 3> indexSpecs{{
        {"sort_order", {"sort_order", nullptr}},
        {"user_sort", {"user_id", "sort_order"}},
        {"user_origin", {"user_id", "origin_id"}},
    }};
};

} // namespace lw
