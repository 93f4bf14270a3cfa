// SPDX-License-Identifier: MIT
#include "tools/devbackend/PgConnection.h"

#include <libpq-fe.h>

namespace lw::devbackend {

namespace {

// Wraps one synchronous libpq connection, turning results into Qt values and failures into
// PgError. exec sends a single statement with parameters and copies its rows out; execScript runs
// several statements without parameters. Both free the PGresult on success and on failure. They
// share m_conn, so a transaction that a failed statement leaves open affects later calls until
// rollbackQuietly ends it.
std::optional<QString> field(const PGresult* result, int code) {
    const char* value = PQresultErrorField(result, code);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// XX000, PostgreSQL's internal error, stands in when the result carries no SQLSTATE, as after a
// lost connection. The result is not freed here; that stays with the caller.
[[noreturn]] void throwResultError(const PGresult* result, pg_conn* conn) {
    QString state = field(result, PG_DIAG_SQLSTATE).value_or(QStringLiteral("XX000"));
    QString message =
        field(result, PG_DIAG_MESSAGE_PRIMARY).value_or(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    throw PgError(state, message, field(result, PG_DIAG_MESSAGE_DETAIL), field(result, PG_DIAG_MESSAGE_HINT));
}

} // namespace

PgConnection::PgConnection(const QString& conninfo) {
    m_conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // Copy the text first: PQfinish frees the buffer it lives in.
        QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        // A destructor does not run for an object whose constructor throws, so the connection is
        // released here.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw PgError(QStringLiteral("08006"), message, std::nullopt, std::nullopt);
    }
    // libpq prints notices to stderr by default; the empty processor drops them.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    if (m_conn)
        PQfinish(m_conn);
}

PgResult PgConnection::exec(const QString& sql, const QList<PgParam>& params) {
    // values holds raw pointers into these byte arrays, so storage has to live until PQexecParams
    // returns.
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(params.size()));
    std::vector<const char*> values;
    for (const auto& p : params) {
        if (p) {
            storage.push_back(p->toUtf8());
            values.push_back(storage.back().constData());
        } else {
            // libpq takes a null pointer as SQL NULL, which stays distinct from an empty string.
            values.push_back(nullptr);
        }
    }
    QByteArray text = sql.toUtf8();
    // Without parameter types the server infers them from the statement; the final 0 asks for
    // results as text.
    PGresult* result = PQexecParams(m_conn, text.constData(), static_cast<int>(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0);
    ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        try {
            throwResultError(result, m_conn);
        } catch (...) {
            PQclear(result);
            throw;
        }
    }
    PgResult out;
    int columns = PQnfields(result);
    for (int c = 0; c < columns; ++c)
        out.columns.append(QByteArray(PQfname(result, c)));
    int rows = PQntuples(result);
    out.rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::vector<std::optional<QByteArray>> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // PQgetvalue returns an empty string for NULL too, so only this test keeps the two
            // apart.
            if (PQgetisnull(result, r, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(QByteArray(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
        }
        out.rows.push_back(std::move(row));
    }
    const char* tuples = PQcmdTuples(result);
    // The count is an empty string for commands without one, such as CREATE TABLE, and then
    // becomes 0.
    out.affectedRows = (tuples && *tuples) ? QByteArray(tuples).toLongLong() : 0;
    PQclear(result);
    return out;
}

void PgConnection::execScript(const QString& sql) {
    QByteArray text = sql.toUtf8();
    PGresult* result = PQexec(m_conn, text.constData());
    ExecStatusType status = PQresultStatus(result);
    // A script with nothing but comments yields an empty query, which is accepted here though exec
    // treats it as an error.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        try {
            throwResultError(result, m_conn);
        } catch (...) {
            PQclear(result);
            throw;
        }
    }
    PQclear(result);
}

void PgConnection::rollbackQuietly() {
    // Not idle includes a failed transaction, in which PostgreSQL refuses further statements until
    // it is rolled back.
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        PQclear(PQexec(m_conn, "ROLLBACK"));
}

QString PgConnection::quoteIdent(const QString& name) {
    QString quoted = name;
    // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace lw::devbackend
