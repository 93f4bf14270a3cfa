// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

#include <QHash>
#include <QString>

#include <any>
#include <functional>
#include <optional>

namespace lw {

class Container;

// A typed slot of the state container. A slot either takes a start-up override, falls
// back to a value of its own, builds its value on first read, or fails with its text.
template <typename T> struct Slot {
    QString name;
    // Thrown as a StateError when read without an override (and without fallback/factory).
    QString missingMessage;
    std::optional<T> fallback;
    std::function<T(Container&)> create;
};

// Holds the shared services for the whole process. Slots are read by pages and holders;
// overrides are given once at start-up.
class Container {
  public:
    template <typename T> void setOverride(const Slot<T>& slot, T value) {
        m_values.insert(slot.name, std::any(std::move(value)));
    }

    template <typename T> [[nodiscard]] bool has(const Slot<T>& slot) const {
        return m_values.contains(slot.name);
    }

    template <typename T> T read(const Slot<T>& slot) {
        const auto it = m_values.constFind(slot.name);
        if (it != m_values.cend())
            return std::any_cast<T>(*it);
        if (slot.fallback)
            return *slot.fallback;
        if (slot.create) {
            T value = slot.create(*this);
            m_values.insert(slot.name, std::any(value));
            return value;
        }
        throw StateError(slot.missingMessage);
    }

  private:
    QHash<QString, std::any> m_values;
};

} // namespace lw
