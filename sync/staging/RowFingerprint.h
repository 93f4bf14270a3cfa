// SPDX-License-Identifier: MIT
#pragma once

#include "db/QueryResult.h"

#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace lw {

class SqlCursor;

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

    friend bool operator==(const OrderedTextMap& a, const OrderedTextMap& b) {
        return a.m_entries == b.m_entries;
    }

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

// The snapshot maps of one table, filled row by row straight from a running statement
// whose columns are the fingerprint columns in their order, without a value or a map
// per row. Per row whose id is a non-empty text, in row order: its rowFingerprint(), its
// updated_at as UTC ISO-8601 text when it reads as a time, its origin_id when that is a
// non-empty text.
class RowPrints {
  public:
    explicit RowPrints(const QStringList& columns);
    // On the connection's worker thread, for each row.
    void add(const SqlCursor& row);

    OrderedTextMap fingerprints;
    OrderedTextMap updatedAts;
    OrderedTextMap originIds;
    // Per row, a short hash of each column's value (same order, comma-separated): which
    // columns a row edited while signed out changed.
    OrderedTextMap columnPrints;

  private:
    int m_columns;
    int m_id;
    int m_originId;
    int m_updatedAt;
    QByteArray m_json;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

} // namespace lw
