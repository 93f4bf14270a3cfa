// SPDX-License-Identifier: MIT
#pragma once

#include "sync/client/QueryResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace lw {

// An id-keyed text map that keeps the order in which its members were first added:
// the stored snapshot maps list their members in the order of the query that made
// them.
class OrderedTextMap {
public:
    void insert(const QString& key, const QString& value);
    [[nodiscard]] bool contains(const QString& key) const { return m_index.contains(key); }
    [[nodiscard]] QString value(const QString& key) const;
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    [[nodiscard]] const QList<std::pair<QString, QString>>& entries() const { return m_entries; }
    [[nodiscard]] QStringList keys() const;

    friend bool operator==(const OrderedTextMap& a, const OrderedTextMap& b) { return a.m_entries == b.m_entries; }

private:
    QList<std::pair<QString, QString>> m_entries;
    QHash<QString, qsizetype> m_index;
};

// Column orders of the two fingerprints; user_id is left out on purpose, so a row
// keeps its fingerprint when staging moves it from the account to the device user.
[[nodiscard]] const QStringList& categoryFingerprintColumns();
[[nodiscard]] const QStringList& promptFingerprintColumns();

// The compact JSON array of the values (texts escaped as JSON strings, integers as
// digits, reals by ecmaNumberText with ".0" added to whole numbers, null for SQL NULL
// and for columns the row lacks).
[[nodiscard]] QByteArray fingerprintJson(const QVariantMap& row, const QStringList& columns);
// SHA-256 of that JSON, as 64 lower-case hexadecimal digits.
[[nodiscard]] QString rowFingerprint(const QVariantMap& row, const QStringList& columns);

// Per row whose id is a non-empty text, in row order:
[[nodiscard]] OrderedTextMap rowFingerprints(const QueryResult& rows, const QStringList& columns);
// id → updated_at as UTC ISO-8601 text, for rows whose updated_at reads as a time.
[[nodiscard]] OrderedTextMap updatedAtMap(const QueryResult& rows);
// id → origin_id, for rows whose origin_id is a non-empty text.
[[nodiscard]] OrderedTextMap originIdMap(const QueryResult& rows);

} // namespace lw
