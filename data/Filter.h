// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace lw {

// A row condition built from column names and bound values; no caller text ever
// reaches the SQL. A default-made filter matches every row. Column names are checked
// against the table the filter is used on.
class Filter {
  public:
    Filter() = default;

    [[nodiscard]] static Filter equals(const QString& column, const QVariant& value);
    [[nodiscard]] static Filter isNull(const QString& column);
    [[nodiscard]] static Filter isNotNull(const QString& column);
    // An empty list matches no row.
    [[nodiscard]] static Filter inList(const QString& column, const QStringList& values);
    // The same with the values already made into jsonArrayText() (off the window's thread,
    // say, for a list of 200,000).
    [[nodiscard]] static Filter inJsonArray(const QString& column, const QString& jsonArray);

    [[nodiscard]] Filter operator&&(const Filter& other) const;

    [[nodiscard]] bool matchesAll() const { return m_sql.isEmpty(); }
    [[nodiscard]] const QString& sql() const { return m_sql; }
    [[nodiscard]] const QVariantList& params() const { return m_params; }
    [[nodiscard]] const QStringList& columns() const { return m_columns; }

  private:
    Filter(QString sql, QVariantList params, QStringList columns)
        : m_sql(std::move(sql)), m_params(std::move(params)), m_columns(std::move(columns)) {}

    QString m_sql;
    QVariantList m_params;
    QStringList m_columns;
};

// The values as one compact JSON array, the bound value of `IN (SELECT value FROM
// json_each(?))`: one parameter for any number of values.
[[nodiscard]] QString jsonArrayText(const QStringList& values);

// `id` = id; on all four tables.
[[nodiscard]] Filter idEquals(const QString& id);
// `user_id` = userId; on all four tables.
[[nodiscard]] Filter userIdEquals(const QString& userId);
// `id` in ids and `deleted_at` IS NOT NULL; used on the category tables.
[[nodiscard]] Filter idInListTrashed(const QStringList& ids);

} // namespace lw
