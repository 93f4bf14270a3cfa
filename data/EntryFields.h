// SPDX-License-Identifier: MIT
#pragma once

#include "data/FieldKinds.h"
#include "engine/time/DateTime.h"

#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace lw {

// The fields of the two prompt tables in column order; W is RowField or
// CompanionField.
template <template <typename> class W> struct EntryFields {
    W<QString> id{};
    W<QString> userId{};
    W<QString> originId{};
    W<QString> categoryId{};
    W<QString> title{};
    W<QString> prompt{};
    W<DateTime> createdAt{};
    W<DateTime> updatedAt{};
    W<std::optional<DateTime>> deletedAt{};
    W<double> sortOrder{};
    W<std::optional<QString>> lastModifiedBy{};

    static constexpr auto members = std::make_tuple(
        &EntryFields::id, &EntryFields::userId, &EntryFields::originId, &EntryFields::categoryId,
        &EntryFields::title, &EntryFields::prompt, &EntryFields::createdAt, &EntryFields::updatedAt,
        &EntryFields::deletedAt, &EntryFields::sortOrder, &EntryFields::lastModifiedBy);

    // name, field, type, nullable, required on insert, time, client default
    static constexpr std::array<ColumnSpec, 11> columnSpecs{{
        {"id", "id", SqlType::Text, false, false, false, true},
        {"user_id", "userId", SqlType::Text, false, true, false, false},
        {"origin_id", "originId", SqlType::Text, false, true, false, false},
        {"category_id", "categoryId", SqlType::Text, false, true, false, false},
        {"title", "title", SqlType::Text, false, true, false, false},
        {"prompt", "prompt", SqlType::Text, false, true, false, false},
        {"created_at", "createdAt", SqlType::Text, false, true, true, false},
        {"updated_at", "updatedAt", SqlType::Text, false, true, true, false},
        {"deleted_at", "deletedAt", SqlType::Text, true, false, true, false},
        {"sort_order", "sortOrder", SqlType::Real, false, true, false, false},
        {"last_modified_by", "lastModifiedBy", SqlType::Text, true, false, false, false},
    }};

    // Columns whose texts repeat from row to row (the owner, the category, the device that
    // wrote last): a read hands out one string per distinct text (see SharedTexts).
    static constexpr std::array<const char*, 3> repeatedTextColumns{"user_id", "category_id",
                                                                    "last_modified_by"};

    // user_origin serves the restore's test for a live row of the same origin; without
    // it each restored row scans all rows of its user. The sync client creates missing
    // indexes whenever it opens a file, so older files get it without a schema change.
    static constexpr std::array<std::pair<const char*, std::array<const char*, 2>>, 5> indexSpecs{{
        {"category", {"category_id", nullptr}},
        {"sort_order", {"sort_order", nullptr}},
        {"user_category", {"user_id", "category_id"}},
        {"user_sort", {"user_id", "sort_order"}},
        {"user_origin", {"user_id", "origin_id"}},
    }};
};

} // namespace lw
