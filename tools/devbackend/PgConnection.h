// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

struct pg_conn;

namespace lw::devbackend {

// A statement PostgreSQL refused, with the fields of its error report.
class PgError : public std::runtime_error {
  public:
    PgError(QString sqlState, QString message, std::optional<QString> details, std::optional<QString> hint)
        : std::runtime_error(message.toStdString()), sqlState(std::move(sqlState)),
          message(std::move(message)), details(std::move(details)), hint(std::move(hint)) {}
    QString sqlState;
    QString message;
    std::optional<QString> details;
    std::optional<QString> hint;
};

using PgParam = std::optional<QString>;

struct PgResult {
    QList<QByteArray> columns;
    std::vector<std::vector<std::optional<QByteArray>>> rows;
    qint64 affectedRows = 0;

    [[nodiscard]] std::optional<QByteArray> value(int row = 0, int column = 0) const {
        if (row >= static_cast<int>(rows.size()) || column >= static_cast<int>(rows[row].size()))
            return std::nullopt;
        return rows[row][column];
    }
    [[nodiscard]] QString text(int row = 0, int column = 0) const {
        auto v = value(row, column);
        return v ? QString::fromUtf8(*v) : QString();
    }
};

// One synchronous libpq connection. Statements take text parameters ($1, $2, …), so
// no outside value is ever spliced into SQL text.
class PgConnection {
  public:
    explicit PgConnection(const QString& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult exec(const QString& sql, const QList<PgParam>& params = {});
    // Runs a script of several statements (no parameters), as psql -f would.
    void execScript(const QString& sql);
    // Ends an open transaction after a failure; harmless when none is open.
    void rollbackQuietly();

    // Quotes an identifier the way PostgreSQL's quote_ident does.
    [[nodiscard]] static QString quoteIdent(const QString& name);

  private:
    pg_conn* m_conn = nullptr;
};

} // namespace lw::devbackend
