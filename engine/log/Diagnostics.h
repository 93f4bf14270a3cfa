// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace lw {

// Key/value diagnostics appended to log messages, kept in insertion order:
// {key: value, list: [a, b], flag: true}.
class Diagnostics {
  public:
    Diagnostics() = default;
    Diagnostics(std::initializer_list<std::pair<QString, QVariant>> entries) : m_entries(entries) {}

    Diagnostics& add(const QString& key, const QVariant& value) {
        m_entries.emplace_back(key, value);
        return *this;
    }

    [[nodiscard]] QString toString() const;

  private:
    std::vector<std::pair<QString, QVariant>> m_entries;
};

// Formats one diagnostics value: lists in brackets, booleans as true/false, null as null.
[[nodiscard]] QString formatDiagnosticValue(const QVariant& value);

} // namespace lw
