// SPDX-License-Identifier: MIT
#include "sync/service/UploadRows.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace lw::UploadRows {

namespace {

// Prepares row values for an upload and reads row counts out of results. normalizeRowTimestamps
// passes its three time columns through normalizedTime, which hands numbers and numeric texts to
// secondsText; a number out of range throws from there up to the caller. The other functions stand
// alone and keep no state, so they can be called in any order.
QString secondsText(qint64 seconds) {
    // QDateTime covers far more than any row needs; beyond ±292 million years it fails.
    constexpr qint64 limit = 8'640'000'000'000LL;
    if (seconds > limit || seconds < -limit)
        throw std::range_error("Timestamp out of range");
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODateWithMs);
}

// An empty result tells the caller to leave the value as it is. The text "1700000000" becomes
// "2023-11-14T22:13:20.000Z", while an ISO text fails the integer parse and stays.
std::optional<QVariant> normalizedTime(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(Qt::ISODateWithMs);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return secondsText(value.toLongLong());
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Checked before the cast, because converting NaN, an infinity or a double beyond qint64
        // is undefined behaviour; secondsText then applies the tighter date limit.
        if (!std::isfinite(number) || std::abs(number) > 9e15)
            throw std::range_error("Timestamp out of range");
        return secondsText(static_cast<qint64>(std::trunc(number)));
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 seconds = value.toString().toLongLong(&ok);
        if (ok)
            return secondsText(seconds);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QVariantMap normalizeRowTimestamps(const QVariantMap& row) {
    QVariantMap out = row;
    for (const QString& column : {u"created_at"_s, u"updated_at"_s, u"deleted_at"_s}) {
        const auto it = out.find(column);
        // Missing columns are not added, and nulls stay null.
        if (it == out.end() || !it->isValid() || it->isNull())
            continue;
        if (const std::optional<QVariant> text = normalizedTime(*it))
            *it = *text;
    }
    return out;
}

bool isIsoDateTime(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return false;
    QString text = value.toString().trimmed();
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    // Ten characters hold a bare date such as "2024-05-01", which Qt::ISODate accepts.
    if (text.size() < 10)
        return false;
    return QDateTime::fromString(text, Qt::ISODateWithMs).isValid() ||
           QDateTime::fromString(text, Qt::ISODate).isValid();
}

QList<QVariantMap> dedupeById(const QList<QVariantMap>& rows) {
    QList<QVariantMap> out;
    QSet<QString> seen;
    for (const QVariantMap& row : rows) {
        const QVariant id = row.value(u"id"_s);
        if (id.typeId() != QMetaType::QString || id.toString().isEmpty() || seen.contains(id.toString()))
            continue;
        seen.insert(id.toString());
        out.append(row);
    }
    return out;
}

std::optional<qint64> affectedRowCount(const QJsonValue& result) {
    if (result.isDouble()) {
        const double number = result.toDouble();
        return std::isfinite(number) ? std::optional<qint64>(static_cast<qint64>(std::trunc(number)))
                                     : std::nullopt;
    }
    if (result.isString()) {
        bool ok = false;
        const qint64 count = result.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(count) : std::nullopt;
    }
    // The recursion unwraps nested one-element lists too: [[3]] gives 3, while an empty or longer
    // list gives no count.
    if (result.isArray() && result.toArray().size() == 1)
        return affectedRowCount(result.toArray().at(0));
    return std::nullopt;
}

} // namespace lw::UploadRows
