// SPDX-License-Identifier: MIT
#pragma once

#include "data/ColumnDefinition.h"
#include "data/InvalidDataError.h"
#include "data/RowMappingError.h"
#include "data/SharedTexts.h"
#include "data/TableCompanion.h"
#include "data/TableRow.h"
#include "db/SqlCursor.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lw {

namespace detail {

// Reads the columns of a result row given as a map (custom selects, joins).
class MapRowSource {
  public:
    MapRowSource(const QVariantMap& row, const QString& prefix)
        : m_row(row), m_prefix(prefix.isEmpty() ? QString() : prefix + u'.') {}
    [[nodiscard]] const QVariant* find(const char* column) const {
        auto it = m_row.constFind(m_prefix + QLatin1StringView(column));
        return it == m_row.constEnd() ? nullptr : &*it;
    }

  private:
    const QVariantMap& m_row;
    QString m_prefix;
};

} // namespace detail

// A table of the local database: its name, its columns in column order, the integrity
// check of written companions and the mapping of result rows to rows.
template <typename Traits> class TableDefinition {
  public:
    using TableTraits = Traits;
    using Row = TableRow<Traits>;
    using Companion = TableCompanion<Traits>;
    using Fields = typename Row::Fields;

    [[nodiscard]] static QString tableName() { return QString::fromLatin1(Traits::tableName); }

    [[nodiscard]] static const QList<ColumnDefinition>& columns() {
        static const QList<ColumnDefinition> definitions = [] {
            QList<ColumnDefinition> list;
            for (const auto& spec : Fields::columnSpecs) {
                list.append({QString::fromLatin1(spec.name), QString::fromLatin1(spec.field), tableName(),
                             spec.type, spec.nullable, spec.requiredOnInsert, spec.isTime,
                             spec.hasClientDefault});
            }
            return list;
        }();
        return definitions;
    }

    [[nodiscard]] static QStringList columnNames() {
        QStringList names;
        for (const auto& column : columns())
            names.append(column.name);
        return names;
    }

    [[nodiscard]] static bool hasColumn(const QString& name) {
        for (const auto& spec : Fields::columnSpecs) {
            if (name == QLatin1StringView(spec.name))
                return true;
        }
        return false;
    }

    [[nodiscard]] static QStringList primaryKey() { return {QStringLiteral("id")}; }

    // "CREATE TABLE IF NOT EXISTS t (id TEXT NOT NULL, …, PRIMARY KEY (id));"
    [[nodiscard]] static QString createStatement() {
        QStringList parts;
        for (const auto& column : columns()) {
            const char* type = column.type == SqlType::Text      ? "TEXT"
                               : column.type == SqlType::Integer ? "INTEGER"
                                                                 : "REAL";
            parts.append(column.name + u' ' + QLatin1StringView(type) +
                         (column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL")));
        }
        return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, PRIMARY KEY (id));")
            .arg(tableName(), parts.join(QStringLiteral(", ")));
    }

    // What an insert (inserting) or update would be refused for. Absent fields are
    // reported only on insert; the time columns are never examined.
    [[nodiscard]] static QList<IntegrityIssue> checkIntegrity(const Companion& companion, bool inserting) {
        QList<IntegrityIssue> issues;
        forEachField(companion, [&](std::size_t i, const auto& field) {
            const ColumnSpec& spec = Fields::columnSpecs[i];
            if (spec.isTime)
                return;
            if (field.isPresent()) {
                if (field.isNull() && !spec.nullable)
                    issues.append({QString::fromLatin1(spec.field), IntegrityIssue::Reason::NullNotAllowed});
            } else if (inserting && spec.requiredOnInsert) {
                issues.append({QString::fromLatin1(spec.field), IntegrityIssue::Reason::MissingRequired});
            }
        });
        return issues;
    }

    // Throws InvalidDataError listing every issue.
    static void validateIntegrity(const Companion& companion, bool inserting) {
        const QList<IntegrityIssue> issues = checkIntegrity(companion, inserting);
        if (!issues.isEmpty())
            throw InvalidDataError(tableName(), issues);
    }

    // Reads a result row given as a map from column name (under "prefix." when a
    // prefix is given) to SQL value. Throws RowMappingError.
    [[nodiscard]] static Row mapRow(const QVariantMap& values, const QString& prefix = {}) {
        const detail::MapRowSource source(values, prefix);
        Row row;
        forEachField(row, [&](std::size_t i, auto& field) {
            const ColumnSpec& spec = Fields::columnSpecs[i];
            const QVariant* value = source.find(spec.name);
            if (!value)
                fail(spec, QStringLiteral("is missing"));
            read(
                field, spec, !value->isValid() || value->isNull(), [&] { return value->toString(); },
                [&] { return value->toLongLong(); }, [&] { return value->toDouble(); });
        });
        return row;
    }

    // Reads the current row of a statement that selected columnNames() in order. With
    // `previous` (a row read before, usually of the same id), a text column whose
    // stored text equals the previous row's value shares that string instead of
    // allocating a new one; a text equal to the row's id (a new row's origin) shares the
    // id's string; with `shared`, the columns the fields name in repeatedTextColumns
    // take their strings from it. The row read is the same either way.
    [[nodiscard]] static Row mapCursor(const SqlCursor& cursor, const Row* previous = nullptr,
                                       SharedTexts* shared = nullptr) {
        Row row;
        constexpr auto members = Row::members;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (readColumn(row.*std::get<I>(members), int(I), cursor,
                        previous ? &(previous->*std::get<I>(members)) : nullptr, row.id,
                        std::bool_constant<repeatsTexts(I)>::value ? shared : nullptr),
             ...);
        }
        (std::make_index_sequence<std::tuple_size_v<decltype(members)>>{});
        return row;
    }

    friend bool operator==(const TableDefinition&, const TableDefinition&) { return true; }
    friend size_t qHash(const TableDefinition&, size_t seed = 0) {
        return qHashMulti(seed, tableName(), tableName());
    }

  private:
    [[noreturn]] static void fail(const ColumnSpec& spec, const QString& what) {
        throw RowMappingError(QStringLiteral("Cannot read a row of %1: column %2 %3")
                                  .arg(tableName(), QLatin1StringView(spec.name), what));
    }

    // Whether the fields name `column` among the columns whose texts repeat across rows.
    [[nodiscard]] static constexpr bool repeatsTexts(std::size_t column) {
        if constexpr (requires { Fields::repeatedTextColumns; }) {
            for (const char* name : Fields::repeatedTextColumns) {
                if (std::string_view(name) == Fields::columnSpecs[column].name)
                    return true;
            }
        }
        return false;
    }

    template <typename Field>
    static void readColumn(Field& field, int column, const SqlCursor& cursor, const Field* previous,
                           const QString& id, SharedTexts* shared) {
        const ColumnSpec& spec = Fields::columnSpecs[std::size_t(column)];
        if constexpr (std::is_same_v<Field, DateTime> || std::is_same_v<Field, std::optional<DateTime>>) {
            // Times are parsed straight from SQLite's UTF-8 text.
            if (cursor.isNull(column)) {
                if constexpr (std::is_same_v<Field, DateTime>)
                    fail(spec, QStringLiteral("is NULL"));
                else
                    field.reset();
                return;
            }
            const QByteArrayView text = cursor.utf8(column);
            if (auto time = DateTimeTextConverter::tryFromUtf8(text))
                field = *time;
            else
                fail(spec, QStringLiteral("holds the invalid time text \"%1\"").arg(QString::fromUtf8(text)));
        } else if constexpr (std::is_same_v<Field, QString>) {
            if (cursor.isNull(column))
                fail(spec, QStringLiteral("is NULL"));
            if (previous && cursor.textEquals(column, *previous))
                field = *previous;
            else
                field = readText(column, cursor, id, shared);
        } else if constexpr (std::is_same_v<Field, std::optional<QString>>) {
            if (cursor.isNull(column))
                field.reset();
            else if (previous && *previous && cursor.textEquals(column, **previous))
                field = *previous;
            else
                field = readText(column, cursor, id, shared);
        } else {
            read(
                field, spec, cursor.isNull(column), [&] { return cursor.text(column); },
                [&] { return cursor.integer(column); }, [&] { return cursor.real(column); });
        }
    }

    // `id`: the row's id, read already when column > 0. Only a text of the id's length
    // in bytes is compared with it (ids are ASCII), so a long prompt text is not scanned.
    static QString readText(int column, const SqlCursor& cursor, const QString& id, SharedTexts* shared) {
        if (column > 0 && cursor.utf8(column).size() == id.size() && cursor.textEquals(column, id))
            return id;
        return shared ? shared->text(cursor, column) : cursor.text(column);
    }

    static DateTime parseTime(const ColumnSpec& spec, const QString& text) {
        if (auto time = DateTimeTextConverter::tryFromText(text))
            return *time;
        fail(spec, QStringLiteral("holds the invalid time text \"%1\"").arg(text));
    }

    template <typename Text, typename Integer, typename Real>
    static void read(QString& out, const ColumnSpec& spec, bool isNull, Text text, Integer, Real) {
        if (isNull)
            fail(spec, QStringLiteral("is NULL"));
        out = text();
    }
    template <typename Text, typename Integer, typename Real>
    static void read(qint64& out, const ColumnSpec& spec, bool isNull, Text, Integer integer, Real) {
        if (isNull)
            fail(spec, QStringLiteral("is NULL"));
        out = integer();
    }
    template <typename Text, typename Integer, typename Real>
    static void read(double& out, const ColumnSpec& spec, bool isNull, Text, Integer, Real real) {
        if (isNull)
            fail(spec, QStringLiteral("is NULL"));
        out = real();
    }
    template <typename Text, typename Integer, typename Real>
    static void read(DateTime& out, const ColumnSpec& spec, bool isNull, Text text, Integer, Real) {
        if (isNull)
            fail(spec, QStringLiteral("is NULL"));
        out = parseTime(spec, text());
    }
    template <typename Text, typename Integer, typename Real>
    static void read(std::optional<DateTime>& out, const ColumnSpec& spec, bool isNull, Text text, Integer,
                     Real) {
        if (isNull)
            out.reset();
        else
            out = parseTime(spec, text());
    }
    template <typename Text, typename Integer, typename Real>
    static void read(std::optional<QString>& out, const ColumnSpec&, bool isNull, Text text, Integer, Real) {
        if (isNull)
            out.reset();
        else
            out = text();
    }
};

// The table definition of a row or companion type.
template <typename RowOrCompanion> using TableOf = TableDefinition<typename RowOrCompanion::TableTraits>;

} // namespace lw
