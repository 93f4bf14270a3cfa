// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <concepts>
#include <optional>
#include <stdexcept>
#include <utility>

namespace lw {

// One field of a companion: absent (the column is not written), present with NULL, or
// present with a value.
template <typename T> class Value {
  public:
    using value_type = T;

    // Starts out absent, so a companion field nobody sets leaves its column unwritten.
    Value() = default;
    Value(T value) : m_state(State::Present), m_value(std::move(value)) {}
    // Converts other types to T, e.g. Value<double>(3) holds 3.0. The exclusions send a Value, a
    // T, nullopt and optional<T> to their own constructors, so an empty optional becomes NULL.
    template <typename U>
    requires(std::constructible_from<T, U&&> && !std::same_as<std::remove_cvref_t<U>, Value> &&
             !std::same_as<std::remove_cvref_t<U>, T> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>>) Value(U&& value)
        : m_state(State::Present), m_value(T(std::forward<U>(value))) {}
    Value(std::nullopt_t) : m_state(State::Null) {}
    // A present value, or present NULL for none.
    Value(const std::optional<T>& value)
        : m_state(value ? State::Present : State::Null), m_value(value.value_or(T{})) {}

    [[nodiscard]] static Value absent() { return Value(); }
    [[nodiscard]] static Value null() { return Value(std::nullopt); }

    // True for NULL as well, since NULL is written too; use hasValue() before calling value().
    [[nodiscard]] bool isPresent() const { return m_state != State::Absent; }
    [[nodiscard]] bool isAbsent() const { return m_state == State::Absent; }
    [[nodiscard]] bool isNull() const { return m_state == State::Null; }
    [[nodiscard]] bool hasValue() const { return m_state == State::Present; }

    // Throws for NULL as well as for absent.
    [[nodiscard]] const T& value() const {
        if (!hasValue())
            throw std::logic_error("Value has no value");
        return m_value;
    }
    // Absent and NULL both become nullopt, so building a Value from the result turns absent into
    // NULL.
    [[nodiscard]] std::optional<T> toOptional() const {
        return hasValue() ? std::optional<T>(m_value) : std::nullopt;
    }

    // Absent and NULL differ from each other; m_value counts only when both sides hold one.
    friend bool operator==(const Value& a, const Value& b) {
        return a.m_state == b.m_state && (a.m_state != State::Present || a.m_value == b.m_value);
    }

  private:
    enum class State { Absent, Null, Present };
    State m_state = State::Absent;
    // Stays T{} while absent or NULL, so T must be default-constructible.
    T m_value{};
};

} // namespace lw
