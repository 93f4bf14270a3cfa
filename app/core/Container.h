// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace lw {

class Container;

// A typed slot of the state container. A slot either takes a start-up override, falls
// back to a value of its own, builds its value on first read, or fails with its text.
// A factory that builds an object hands it to the container (Container::adopt), which
// deletes it when it is emptied.
template <typename T> struct Slot {
    QString name;
    // Thrown as a StateError when read without an override (and without fallback/factory).
    QString missingMessage;
    std::optional<T> fallback;
    std::function<T(Container&)> create;
};

// Holds the shared services for the whole process. Slots are read by pages and holders;
// overrides are given once at start-up and stay their giver's. What the factories adopt
// goes in clear() or with the container, in the reverse order of building: a value is
// built after what its factory read, so it goes before that.
class Container {
  public:
    Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    ~Container() { clear(); }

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

    // Deletes what the factories adopted, newest first, and forgets every value.
    void clear() {
        while (!m_owned.empty()) {
            const std::function<void()> release = std::move(m_owned.back());
            m_owned.pop_back();
            release();
        }
        m_values.clear();
    }

    // Makes `object` the container's: a factory returns `container.adopt(new T(...))`.
    template <typename T> T* adopt(T* object) {
        using Object = std::remove_cv_t<T>;
        if (!object)
            return object;
        if constexpr (std::is_base_of_v<QObject, Object>) {
            // A QObject that was given a parent may have gone with it already.
            m_owned.emplace_back(
                [pointer = QPointer<Object>(const_cast<Object*>(object))] { delete pointer.data(); });
        } else {
            m_owned.emplace_back([object] { delete object; });
        }
        return object;
    }

  private:
    QHash<QString, std::any> m_values;
    std::vector<std::function<void()>> m_owned;
};

} // namespace lw
