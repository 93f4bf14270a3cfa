// SPDX-License-Identifier: MIT
#pragma once

#include "data/ColumnDefinition.h"
#include "data/Value.h"

#include <QList>

#include <optional>
#include <tuple>
#include <utility>

namespace lw {

namespace detail {
template <typename T> struct Unwrapped { using type = T; };
template <typename T> struct Unwrapped<std::optional<T>> { using type = T; };
} // namespace detail

// How a field of a row is stored: as it is (optional fields as std::optional).
template <typename T> using RowField = T;

// How a field of a companion is stored: absent, present NULL or present value.
template <typename T> using CompanionField = Value<typename detail::Unwrapped<T>::type>;

// A column's static description before it is bound to a table name.
struct ColumnSpec {
    const char* name;
    const char* field;
    SqlType type;
    bool nullable;
    bool requiredOnInsert;
    bool isTime;
    bool hasClientDefault;
};

// Calls f(columnIndex, field) for every field of a row or companion, in column order.
template <typename Object, typename F> void forEachField(Object& object, F&& f) {
    constexpr auto members = std::remove_cvref_t<Object>::members;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(I, object.*std::get<I>(members)), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<decltype(members)>>{});
}

// Calls f(columnIndex, fieldOfA, fieldOfB) for every field of two objects of one type.
template <typename Object, typename F> void forEachFieldPair(const Object& a, const Object& b, F&& f) {
    constexpr auto members = Object::members;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(I, a.*std::get<I>(members), b.*std::get<I>(members)), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<decltype(members)>>{});
}

} // namespace lw
