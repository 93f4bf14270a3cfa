// SPDX-License-Identifier: MIT
#include "tools/devbackend/RestService.h"

#include "tools/devbackend/AuthService.h"

#include <QJsonArray>
#include <QSet>

namespace lw::devbackend {

namespace {

// Answers PostgREST-style requests by building SQL against the public schema. handle derives the
// claims from the bearer token and passes them to read, upsert, update, remove or rpc, which check
// names against the catalog, quote identifiers and run their statement through m_ctx.db.asRequest.
// PostgreSQL builds the JSON itself, so result text goes into the response body as it is. filters
// throws Refusal and the database throws PgError; handle turns both into error responses. m_tables
// keeps table layouts between requests.
constexpr int maxRows = 1000;

// A request the REST layer refuses before it reaches a statement.
struct Refusal {
    // The finished answer, which handle returns unchanged. It lets filters refuse a request
    // although its return type is Where.
    HttpResponse response;
};

QString ident(const QString& name) {
    return PgConnection::quoteIdent(name);
}

// The values of an in-list "(a,"b,c",d)" with PostgREST's quoting rules.
std::optional<QStringList> parseInList(const QString& text) {
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList values;
    // "()" is an empty list that matches no row, not a list with one empty value.
    if (inner.isEmpty())
        return values;
    QString current;
    bool quoted = false;
    // Remembers that the current value had quotes, so that its outer spaces are kept while those
    // of a bare value are trimmed.
    bool wasQuoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar ch = inner[i];
        if (quoted) {
            // Inside quotes a backslash makes the next character literal, so "a\"b" yields a"b.
            // Outside quotes it is an ordinary character.
            if (ch == QLatin1Char('\\') && i + 1 < inner.size()) {
                current.append(inner[++i]);
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                current.append(ch);
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
            wasQuoted = true;
        } else if (ch == QLatin1Char(',')) {
            // Only commas outside quotes get here: (a,"b,c",d) gives a, then b,c and then d.
            values.append(wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current.append(ch);
        }
    }
    // A quote that never closes makes the whole list invalid, which filters answers with 400.
    if (quoted)
        return std::nullopt;
    // The last value has no comma after it, so it is added here. For "(a,)" that is an empty
    // second value.
    values.append(wasQuoted ? current : current.trimmed());
    return values;
}

// A PostgreSQL array literal whose elements are all quoted.
QString arrayLiteral(const QStringList& values) {
    QStringList quoted;
    for (QString v : values) {
        // Backslashes must be doubled first; the other way round, the ones added before quotes
        // would be doubled too. Quoting each element also keeps the word NULL a string instead of
        // a null element.
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('"'), QLatin1String("\\\""));
        quoted.append(QLatin1Char('"') + v + QLatin1Char('"'));
    }
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

QSet<QString> preferences(const HttpRequest& request) {
    QSet<QString> out;
    // header joins repeated Prefer headers with commas, so one split covers both spellings.
    // Entries are compared as whole strings later, so "return=representation" must match exactly.
    for (const QByteArray& part : request.header("Prefer").split(',')) {
        const QString p = QString::fromUtf8(part.trimmed());
        if (!p.isEmpty())
            out.insert(p);
    }
    return out;
}

PgParam paramOf(const QJsonValue& value, bool json) {
    // JSON null becomes SQL NULL even for json parameters, not the JSON value null.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // A json parameter needs valid JSON text, so the string x is sent with its quotes. For other
    // types x goes bare, while numbers, booleans and objects are sent as their JSON text.
    if (json)
        return QString::fromUtf8(compactJson(value));
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(compactJson(value));
}

} // namespace

const RestService::Column* RestService::Table::find(const QString& name) const {
    for (const Column& c : columns) {
        // The match is exact and case-sensitive. Callers rely on it to let only real column names
        // into SQL text.
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

int RestService::statusOf(const QString& s, bool withUser) {
    // 42501 is a missing privilege: 403 for a signed-in user, 401 for a caller who could still
    // sign in. The exact codes in this function are tested before the classes, because several
    // belong to a class with another status.
    if (s == QLatin1String("42501"))
        return withUser ? 403 : 401;
    // Unique and foreign key violations.
    if (s == QLatin1String("23505") || s == QLatin1String("23503"))
        return 409;
    // Raised by RAISE EXCEPTION without a code of its own. It must precede the class "P0" below,
    // which gives 500.
    if (s == QLatin1String("P0001"))
        return 400;
    // Lets SQL code pick the status: PT402 gives 402. PT099 and PTabc fail the range test and end
    // at the final 400.
    if (s.startsWith(QLatin1String("PT")) && s.size() == 5 && s.mid(2).toInt() >= 100)
        return s.mid(2).toInt();
    // Undefined table and undefined function.
    if (s == QLatin1String("42P01") || s == QLatin1String("42883"))
        return 404;
    if (s == QLatin1String("25006"))
        return 405;
    // Tested before class 53, which would turn 53400 into 503; 42P17 would otherwise fall through
    // to 400.
    if (s == QLatin1String("53400") || s == QLatin1String("42P17"))
        return 500;
    if (s.startsWith(QLatin1String("08")) || s.startsWith(QLatin1String("53")))
        return 503;
    static const QStringList serverClasses{"09", "25", "2D", "38", "39", "3B", "40", "54",
                                           "55", "57", "58", "F0", "HV", "P0", "XX"};
    for (const QString& prefix : serverClasses) {
        if (s.startsWith(prefix))
            return 500;
    }
    // What remains is put down to the request, for example class 22 for values that do not fit
    // their type.
    return 400;
}

HttpResponse RestService::errorBody(int status, const QString& code, const QString& message,
                                    const std::optional<QString>& details,
                                    const std::optional<QString>& hint) {
    // The four keys are present in every error; missing details or hints are sent as JSON null.
    return HttpResponse::json(status, QJsonObject{{"code", code},
                                                  {"details", details ? QJsonValue(*details) : QJsonValue()},
                                                  {"hint", hint ? QJsonValue(*hint) : QJsonValue()},
                                                  {"message", message}});
}

const RestService::Table* RestService::table(const QString& name) {
    // Only tables that were found are cached, so a name that failed is looked up again on the next
    // request.
    auto it = m_tables.find(name);
    if (it != m_tables.end())
        return &it.value();
    PgConnection& c = m_ctx.db.connection();
    // format_type gives the full type name, which filters later uses in a cast. System columns
    // have numbers below 1, and dropped columns stay in pg_attribute, so both are filtered out.
    const PgResult cols = c.exec(
        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                       "JOIN pg_class r ON r.oid = a.attrelid JOIN pg_namespace n ON n.oid = r.relnamespace "
                       "WHERE n.nspname = 'public' AND r.relname = $1 AND r.relkind IN ('r', 'v', 'p') "
                       "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
        {name});
    if (cols.rows.empty())
        return nullptr;
    Table t;
    for (size_t i = 0; i < cols.rows.size(); ++i)
        t.columns.append({cols.text(static_cast<int>(i), 0), cols.text(static_cast<int>(i), 1)});
    // quote_ident keeps the case of the name when it is cast to regclass. A view has no primary
    // index, so its key list stays empty.
    const PgResult pk = c.exec(
        QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND "
                       "a.attnum = ANY(i.indkey) "
                       "WHERE i.indrelid = ('public.' || quote_ident($1))::regclass AND i.indisprimary"),
        {name});
    for (size_t i = 0; i < pk.rows.size(); ++i)
        t.primaryKey.append(pk.text(static_cast<int>(i), 0));
    // The pointer refers to the entry inside m_tables, not to the local t.
    return &m_tables.insert(name, t).value();
}

HttpResponse RestService::handle(const HttpRequest& request, const QString& path) {
    // The caller's role: a user token, or anon for none or the publishable key itself.
    QJsonObject claims;
    bool withUser = false;
    const QByteArray token = request.authorization({"Bearer"});
    // The publishable key is accepted as a bearer value without being verified as a token; claims
    // then stay empty, as with no token at all.
    if (!token.isEmpty() && token != m_ctx.settings.publishableKey.toUtf8()) {
        const Jwt::Verified verified = m_ctx.jwt.verify(token, DevBackendContext::now());
        if (!verified.claims) {
            // Malformed tokens and bad signatures share one message; only expiry is told apart.
            const QString message = verified.failure == Jwt::Failure::Expired
                                        ? QStringLiteral("JWT expired")
                                        : QStringLiteral("JWSError JWSInvalidSignature");
            HttpResponse r = errorBody(401, "PGRST301", message);
            r.headers.emplaceBack("WWW-Authenticate", "Bearer error=\"invalid_token\", error_description=\"" +
                                                          message.toUtf8() + "\"");
            return r;
        }
        claims = *verified.claims;
        // A valid token with another role still passes its claims to the database, but counts as
        // no user for the 401 or 403 choice and for rowsChanged.
        withUser = claims.value("role").toString() == QLatin1String("authenticated");
    }

    // The try spans catalog lookups as well as the statements, so a database error in either
    // becomes a JSON error body.
    try {
        if (path.startsWith(QLatin1String("/rpc/"))) {
            if (request.method != "POST" && request.method != "GET")
                return errorBody(405, "PGRST117",
                                 "Unsupported HTTP method: " + QString::fromUtf8(request.method));
            // "/rpc/" has five characters, so /rpc/add gives the function name add.
            return rpc(request, path.mid(5), claims, withUser);
        }
        const QString name = path.mid(1);
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            return errorBody(404, "PGRST125", "Invalid path specified in request URL");
        if (request.method == "GET")
            return read(request, name, claims, withUser);
        if (request.method == "POST")
            return upsert(request, name, claims, withUser);
        if (request.method == "PATCH")
            return update(request, name, claims, withUser);
        if (request.method == "DELETE")
            return remove(request, name, claims, withUser);
        return errorBody(405, "PGRST117", "Unsupported HTTP method: " + QString::fromUtf8(request.method));
    } catch (const Refusal& refusal) {
        return refusal.response;
    } catch (const PgError& error) {
        return errorBody(statusOf(error.sqlState, withUser), error.sqlState, error.message, error.details,
                         error.hint);
    }
}

// firstParam is the number of the first free placeholder: 1 when the filters supply all the
// parameters, 2 in update, where $1 is the body.
RestService::Where RestService::filters(const HttpRequest& request, const Table& t, int firstParam) {
    static const QSet<QString> reserved{"select", "order", "limit", "offset", "on_conflict", "columns"};
    Where where;
    // Each filter adds one term, also when a column repeats: age=gte.18&age=lt.65 gives two terms
    // joined by AND. With no filters the condition is "true", so an update or delete is not
    // narrowed by it at all.
    QStringList terms;
    for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        // These keys steer the request itself, so a column with one of these names cannot be
        // filtered on.
        if (reserved.contains(key))
            continue;
        const Column* column = t.find(key);
        if (!column)
            throw Refusal{errorBody(
                400, "42703",
                QStringLiteral("column %1.%2 does not exist").arg(request.path.section('/', -1), key))};
        QString rest = value;
        bool negate = false;
        if (rest.startsWith(QLatin1String("not."))) {
            negate = true;
            rest = rest.mid(4);
        }
        // Only the first dot separates, so eq.a.b compares with a.b.
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QString op = dot < 0 ? rest : rest.left(dot);
        const QString operand = dot < 0 ? QString() : rest.mid(dot + 1);
        const QString col = QStringLiteral("t.") + ident(key);
        // Counts the parameters added so far: with firstParam 2 and one value stored this is $3.
        // An "is" filter stores none, so the next filter gets the same number.
        const QString placeholder = QStringLiteral("$%1").arg(firstParam + where.params.size());
        QString term;
        static const QHash<QString, QString> comparisons{{"eq", "="},   {"neq", "<>"}, {"gt", ">"},
                                                         {"gte", ">="}, {"lt", "<"},   {"lte", "<="}};
        // The dot is required: "eq." compares with an empty string, while a bare "eq" is refused.
        if (comparisons.contains(op) && dot >= 0) {
            term = col + QLatin1Char(' ') + comparisons.value(op) + QLatin1Char(' ') + placeholder;
            where.params.append(operand);
        } else if ((op == QLatin1String("like") || op == QLatin1String("ilike")) && dot >= 0) {
            // The cast to text lets patterns work on columns of other types. The asterisk stands
            // for the SQL wildcard, so ab* becomes ab%.
            term = col + QStringLiteral("::text ") + op.toUpper() + QLatin1Char(' ') + placeholder;
            QString pattern = operand;
            where.params.append(pattern.replace(QLatin1Char('*'), QLatin1Char('%')));
        } else if (op == QLatin1String("is") &&
                   (operand == QLatin1String("null") || operand == QLatin1String("true") ||
                    operand == QLatin1String("false") || operand == QLatin1String("not_null"))) {
            // Keywords after IS cannot be parameters. The operand is one of the four words just
            // tested, so it can go into the SQL text.
            term = col + QStringLiteral(" IS ") +
                   (operand == QLatin1String("not_null") ? QStringLiteral("NOT NULL") : operand.toUpper());
        } else if (op == QLatin1String("in") && dot >= 0) {
            // The whole list travels as one parameter: (1,2) on an integer column becomes =
            // ANY($1::integer[]) with {"1","2"}.
            const auto values = parseInList(operand);
            if (!values)
                throw Refusal{
                    errorBody(400, "PGRST100", QStringLiteral("failed to parse filter (%1)").arg(value))};
            term = col + QStringLiteral(" = ANY(") + placeholder + QStringLiteral("::") + column->type +
                   QStringLiteral("[])");
            where.params.append(arrayLiteral(*values));
        } else {
            throw Refusal{errorBody(400, "PGRST100", QStringLiteral("failed to parse filter (%1)").arg(value),
                                    QStringLiteral("unexpected \"%1\"").arg(op))};
        }
        // A comparison with NULL stays NULL under NOT, so not.eq.5 leaves out rows whose column is
        // null.
        terms.append(negate ? QStringLiteral("NOT (") + term + QLatin1Char(')') : term);
    }
    where.sql = terms.isEmpty() ? QStringLiteral("true") : terms.join(QStringLiteral(" AND "));
    return where;
}

HttpResponse RestService::read(const HttpRequest& request, const QString& name, const QJsonObject& claims,
                               bool withUser) {
    Q_UNUSED(withUser);
    const Table* t = table(name);
    if (!t)
        return errorBody(
            404, "PGRST205",
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
    QStringList selected;
    // A missing select means all columns; one that is present but empty ends the same way through
    // the fallback after the loop.
    const QString select = request.hasQuery("select") ? request.queryValue("select") : QStringLiteral("*");
    for (const QString& raw : select.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString col = raw.trimmed();
        if (col == QLatin1String("*")) {
            selected.append(QStringLiteral("t.*"));
            continue;
        }
        // Each entry must be a plain column name, so aliases, casts and embedded tables are
        // answered with 400.
        if (!t->find(col))
            return errorBody(400, "42703", QStringLiteral("column %1.%2 does not exist").arg(name, col));
        selected.append(QStringLiteral("t.") + ident(col));
    }
    if (selected.isEmpty())
        selected.append(QStringLiteral("t.*"));
    QStringList order;
    for (const QString& term : request.queryValue("order").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // name.desc.nullslast becomes t."name" DESC NULLS LAST. Column and modifiers are checked,
        // because this text goes straight into the statement.
        const QStringList parts = term.split(QLatin1Char('.'));
        if (!t->find(parts.value(0)))
            return errorBody(400, "PGRST100", QStringLiteral("failed to parse order (%1)").arg(term));
        QString sql = QStringLiteral("t.") + ident(parts.value(0));
        for (const QString& modifier : parts.mid(1)) {
            if (modifier == QLatin1String("asc") || modifier == QLatin1String("desc"))
                sql += QLatin1Char(' ') + modifier.toUpper();
            else if (modifier == QLatin1String("nullsfirst"))
                sql += QStringLiteral(" NULLS FIRST");
            else if (modifier == QLatin1String("nullslast"))
                sql += QStringLiteral(" NULLS LAST");
            else
                return errorBody(400, "PGRST100", QStringLiteral("failed to parse order (%1)").arg(term));
        }
        order.append(sql);
    }
    bool ok = true;
    // maxRows is both the default and the ceiling: limit=5000 is cut to 1000 when the statement is
    // built. limit=0 is valid and returns an empty array.
    const qint64 limit = request.hasQuery("limit") ? request.queryValue("limit").toLongLong(&ok) : maxRows;
    // A separate flag, because toLongLong sets its flag to true on success and would hide a limit
    // that failed to parse.
    bool okOffset = true;
    const qint64 offset = request.hasQuery("offset") ? request.queryValue("offset").toLongLong(&okOffset) : 0;
    if (!ok || !okOffset || limit < 0 || offset < 0)
        return errorBody(400, "PGRST100", "failed to parse limit or offset");
    const Where where = filters(request, *t, 1);
    // Ordering and paging happen in the inner query, so the aggregate sees just the page. The
    // outer query yields one row even for an empty page, with [] and 0.
    const QString sql =
        QStringLiteral(
            "SELECT coalesce(json_agg(r), '[]')::text, count(*) FROM (SELECT %1 FROM public.%2 AS t "
            "WHERE %3 %4 LIMIT %5 OFFSET %6) AS r")
            .arg(selected.join(QStringLiteral(", ")), ident(name), where.sql,
                 order.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", ")))
            .arg(std::min<qint64>(limit, maxRows))
            .arg(offset);
    const PgResult result =
        m_ctx.db.asRequest(claims, [&](PgConnection& c) { return c.exec(sql, where.params); });
    const qint64 count = result.text(0, 1).toLongLong();
    const QByteArray range =
        count > 0 ? QByteArray::number(offset) + '-' + QByteArray::number(offset + count - 1) + "/*" : "*/*";
    return {200,
            {{"Content-Type", "application/json; charset=utf-8"}, {"Content-Range", range}},
            result.value(0, 0).value_or("[]")};
}

HttpResponse RestService::upsert(const HttpRequest& request, const QString& name, const QJsonObject& claims,
                                 bool withUser) {
    const Table* t = table(name);
    if (!t)
        return errorBody(
            404, "PGRST205",
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || (!doc.isArray() && !doc.isObject()))
        return errorBody(400, "PGRST102", "Empty or invalid json");
    // A single object is wrapped, so one row and many rows take the same path.
    QJsonArray rows = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    QStringList columns;
    // An explicit list decides which columns are written; keys outside it are ignored by the
    // INSERT.
    if (request.hasQuery("columns")) {
        for (QString c : request.queryValue("columns").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            c = c.trimmed();
            if (c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')) && c.size() >= 2)
                c = c.mid(1, c.size() - 2);
            columns.append(c);
        }
    } else {
        // Otherwise the columns are the union over the rows: {"a":1} and {"b":2} give a and b. The
        // field a row lacks is then inserted as NULL, not as the column's default.
        for (const QJsonValue& row : rows) {
            if (!row.isObject())
                return errorBody(400, "PGRST102", "All object keys must match");
            for (const QString& key : row.toObject().keys()) {
                if (!columns.contains(key))
                    columns.append(key);
            }
        }
    }
    // Checks names from either source before they become part of the SQL.
    for (const QString& c : columns) {
        if (!t->find(c))
            return errorBody(
                400, "PGRST204",
                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(c, name));
    }
    const QSet<QString> prefer = preferences(request);
    const bool representation = prefer.contains(QStringLiteral("return=representation"));
    // The primary key is the conflict target unless on_conflict names other columns.
    QStringList conflict = t->primaryKey;
    if (request.hasQuery("on_conflict")) {
        conflict.clear();
        for (const QString& c :
             request.queryValue("on_conflict").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!t->find(c.trimmed()))
                return errorBody(400, "42703",
                                 QStringLiteral("column \"%1\" does not exist").arg(c.trimmed()));
            conflict.append(c.trimmed());
        }
    }
    // An INSERT needs at least one column, so empty input is answered without reaching the
    // database.
    if (rows.isEmpty() || columns.isEmpty())
        return representation ? HttpResponse::json(201, QJsonArray{}) : HttpResponse::empty(201);

    QStringList quoted;
    QStringList updates;
    QStringList conflictQuoted;
    for (const QString& c : columns) {
        quoted.append(ident(c));
        // The conflict columns already hold equal values in both rows, so only the others are
        // overwritten. EXCLUDED is PostgreSQL's name for the row that was to be inserted.
        if (!conflict.contains(c))
            updates.append(ident(c) + QStringLiteral(" = EXCLUDED.") + ident(c));
    }
    for (const QString& c : conflict)
        conflictQuoted.append(ident(c));
    QString onConflict;
    // If the request has nothing but conflict columns, DO UPDATE would have an empty SET list, so
    // the row is left alone instead. With neither resolution a duplicate raises 23505 and ends as
    // 409.
    if (prefer.contains(QStringLiteral("resolution=merge-duplicates")))
        onConflict = updates.isEmpty()
                         ? QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(conflictQuoted.join(", "))
                         : QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                               .arg(conflictQuoted.join(", "), updates.join(", "));
    else if (prefer.contains(QStringLiteral("resolution=ignore-duplicates")))
        onConflict = QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(conflictQuoted.join(", "));
    // The same column list serves INSERT and SELECT, so values cannot land in the wrong column.
    // Rows skipped by DO NOTHING are not returned by RETURNING and so are missing from the
    // representation.
    const QString sql = QStringLiteral("WITH w AS (INSERT INTO public.%1 AS t (%2) SELECT %2 FROM "
                                       "json_populate_recordset(NULL::public.%1, $1::json)%3 "
                                       "RETURNING t.*) SELECT coalesce(json_agg(w), '[]')::text FROM w")
                            .arg(ident(name), quoted.join(", "), onConflict);
    const PgResult result = m_ctx.db.asRequest(claims, [&](PgConnection& c) {
        // rows is sent rather than the raw body, because json_populate_recordset needs an array
        // and a single object was wrapped above.
        return c.exec(sql, {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    });
    // Reached only when the statement did not throw. The claims' sub tells whose rows may have
    // changed.
    if (withUser)
        m_ctx.rowsChanged(claims.value("sub").toString());
    if (representation)
        return {201, {{"Content-Type", "application/json; charset=utf-8"}}, result.value().value_or("[]")};
    return HttpResponse::empty(201);
}

HttpResponse RestService::update(const HttpRequest& request, const QString& name, const QJsonObject& claims,
                                 bool withUser) {
    const Table* t = table(name);
    if (!t)
        return errorBody(
            404, "PGRST205",
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    // Unlike upsert, an array is refused here: one set of values applies to all matching rows.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return errorBody(400, "PGRST102", "Empty or invalid json");
    const QJsonObject body = doc.object();
    QStringList sets;
    // Only keys in the body are assigned: {"note":null} clears note, while a column that is not
    // mentioned keeps its value.
    for (const QString& key : body.keys()) {
        if (!t->find(key))
            return errorBody(
                400, "PGRST204",
                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(key, name));
        sets.append(ident(key) + QStringLiteral(" = b.") + ident(key));
    }
    const bool representation = preferences(request).contains(QStringLiteral("return=representation"));
    // UPDATE cannot have an empty SET list. This returns before the filters are read, so an
    // invalid filter is not reported for an empty body.
    if (sets.isEmpty())
        return representation ? HttpResponse::json(200, QJsonArray{})
                              : HttpResponse::empty(204, {{"Content-Range", "*/*"}});
    const Where where = filters(request, *t, 2);
    // json_populate_record converts the body to the table's column types and yields a single row
    // b, which is joined to each row that passes the filters.
    const QString sql =
        QStringLiteral("WITH w AS (UPDATE public.%1 AS t SET %2 FROM json_populate_record(NULL::public.%1, "
                       "$1::json) AS b "
                       "WHERE %3 RETURNING t.*) SELECT coalesce(json_agg(w), '[]')::text, count(*) FROM w")
            .arg(ident(name), sets.join(", "), where.sql);
    // The body must come first: the statement reads it as $1, and the filters were numbered from
    // $2.
    QList<PgParam> params{QString::fromUtf8(request.body)};
    params.append(where.params);
    const PgResult result = m_ctx.db.asRequest(claims, [&](PgConnection& c) { return c.exec(sql, params); });
    if (withUser)
        m_ctx.rowsChanged(claims.value("sub").toString());
    const qint64 count = result.text(0, 1).toLongLong();
    const QByteArray range = count > 0 ? "0-" + QByteArray::number(count - 1) + "/*" : "*/*";
    if (representation)
        return {200,
                {{"Content-Type", "application/json; charset=utf-8"}, {"Content-Range", range}},
                result.value().value_or("[]")};
    return HttpResponse::empty(204, {{"Content-Range", range}});
}

HttpResponse RestService::remove(const HttpRequest& request, const QString& name, const QJsonObject& claims,
                                 bool withUser) {
    const Table* t = table(name);
    if (!t)
        return errorBody(
            404, "PGRST205",
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
    const Where where = filters(request, *t, 1);
    // RETURNING hands the deleted rows to the outer query, so they can be counted and sent back
    // after they are gone.
    const QString sql = QStringLiteral("WITH w AS (DELETE FROM public.%1 AS t WHERE %2 RETURNING t.*) "
                                       "SELECT coalesce(json_agg(w), '[]')::text, count(*) FROM w")
                            .arg(ident(name), where.sql);
    const PgResult result =
        m_ctx.db.asRequest(claims, [&](PgConnection& c) { return c.exec(sql, where.params); });
    if (withUser)
        m_ctx.rowsChanged(claims.value("sub").toString());
    const qint64 count = result.text(0, 1).toLongLong();
    const QByteArray range = count > 0 ? "0-" + QByteArray::number(count - 1) + "/*" : "*/*";
    // Without this preference the rows are left out and only the range tells how many were
    // deleted.
    if (preferences(request).contains(QStringLiteral("return=representation")))
        return {200,
                {{"Content-Type", "application/json; charset=utf-8"}, {"Content-Range", range}},
                result.value().value_or("[]")};
    return HttpResponse::empty(204, {{"Content-Range", range}});
}

HttpResponse RestService::rpc(const HttpRequest& request, const QString& function, const QJsonObject& claims,
                              bool withUser) {
    QJsonObject args;
    if (request.method == "POST") {
        QJsonParseError parseError{};
        // An empty body counts as {}, so functions without arguments can be called with a bare
        // POST.
        const QJsonDocument doc =
            QJsonDocument::fromJson(request.body.isEmpty() ? QByteArray("{}") : request.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject())
            return errorBody(400, "PGRST102", "Empty or invalid json");
        args = doc.object();
    } else {
        // Query values arrive as strings; the cast in the call below converts them to the
        // parameter's type. A repeated key keeps its last value.
        for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded))
            args.insert(key, value);
    }
    QStringList keys = args.keys();
    const auto notFound = [&] {
        return errorBody(
            404, "PGRST202",
            QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                .arg(function, keys.join(", ")),
            QStringLiteral(
                "Searched for the function public.%1 with parameters %2 or with a single unnamed json/jsonb "
                "parameter, but no matches were found in the schema cache.")
                .arg(function, keys.isEmpty() ? QStringLiteral("without parameters") : keys.join(", ")));
    };
    PgConnection& c = m_ctx.db.connection();
    // Overloads share a name, so several rows can come back. The loop calls the first whose
    // parameters fit the given names.
    const PgResult candidates = c.exec(
        QStringLiteral(
            "SELECT p.oid, p.pronargs, p.pronargdefaults, format_type(p.prorettype, NULL), p.proretset FROM "
            "pg_proc p "
            "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'public' AND p.proname = $1"),
        {function});
    for (size_t i = 0; i < candidates.rows.size(); ++i) {
        const int row = static_cast<int>(i);
        // PostgreSQL allows defaults only on trailing parameters: with 3 parameters and 1 default,
        // the first 2 must be given.
        const int required = candidates.text(row, 1).toInt() - candidates.text(row, 2).toInt();
        // Ordinality counts from 1 and picks the name that belongs to each input type. A parameter
        // without a name comes back as an empty string.
        const PgResult params = c.exec(
            QStringLiteral(
                "SELECT coalesce(p.proargnames[a.i], ''), format_type(a.t, NULL) FROM pg_proc p, "
                "unnest(p.proargtypes::oid[]) WITH ORDINALITY AS a(t, i) WHERE p.oid = $1::oid ORDER BY a.i"),
            {candidates.text(row, 0)});
        QStringList names;
        QStringList types;
        for (size_t k = 0; k < params.rows.size(); ++k) {
            names.append(params.text(static_cast<int>(k), 0));
            types.append(params.text(static_cast<int>(k), 1));
        }
        bool matches = true;
        // The match goes both ways: no given key may be unknown, and no required parameter may be
        // absent.
        for (const QString& key : keys)
            matches = matches && names.contains(key);
        for (int k = 0; k < required && matches; ++k)
            matches = args.contains(names[k]);
        if (!matches)
            continue;
        QStringList callArgs;
        QList<PgParam> values;
        for (int k = 0; k < names.size(); ++k) {
            // Left out of the call, so that PostgreSQL fills in the declared default.
            if (!args.contains(names[k]))
                continue;
            const bool json = types[k] == QLatin1String("json") || types[k] == QLatin1String("jsonb");
            values.append(paramOf(args.value(names[k]), json));
            // The value was appended just before, so values.size() is its placeholder number: the
            // first argument a of type integer becomes "a" => $1::integer. Naming the arguments
            // lets defaults in between be skipped.
            callArgs.append(
                QStringLiteral("%1 => $%2::%3").arg(ident(names[k])).arg(values.size()).arg(types[k]));
        }
        const QString call = QStringLiteral("public.%1(%2)").arg(ident(function), callArgs.join(", "));
        const QString returnType = candidates.text(row, 3);
        const bool set = candidates.text(row, 4) == QLatin1String("t");
        // The result's shape decides the wrapper: a void function is just run, a set becomes a
        // JSON array, which is [] without rows, and a single value goes through to_json.
        const QString sql = returnType == QLatin1String("void") ? QStringLiteral("SELECT ") + call
                            : set ? QStringLiteral("SELECT coalesce(json_agg(r), '[]')::text FROM ") + call +
                                        QStringLiteral(" AS r")
                                  : QStringLiteral("SELECT to_json(") + call + QStringLiteral(")::text");
        const PgResult result =
            m_ctx.db.asRequest(claims, [&](PgConnection& conn) { return conn.exec(sql, values); });
        // A function called with GET is not announced as a change.
        if (withUser && request.method == "POST")
            m_ctx.rowsChanged(claims.value("sub").toString());
        if (returnType == QLatin1String("void"))
            return HttpResponse::empty(204);
        // to_json of NULL is NULL, so a function returning NULL answers with the JSON word null.
        return {200, {{"Content-Type", "application/json; charset=utf-8"}}, result.value().value_or("null")};
    }
    // Reached when no function has this name and also when no overload accepts the given
    // arguments.
    return notFound();
}

} // namespace lw::devbackend
