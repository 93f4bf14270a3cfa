// SPDX-License-Identifier: MIT
#include "templates/PromptInputs.h"

#include "templates/RememberedInputsStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <exception>
#include <vector>

namespace lw {

namespace {

// Keeps the raw field values of a prompt in a key-value store, tied to the text they were entered
// for. storePromptInputs writes the values with a digest of the prompt text, and loadPromptInputs
// returns them only while the digest of the current text is the same, so an edited prompt does not
// receive values meant for other fields. Listing goes through promptInputKeys, which recognises
// entries by keyPrefix, and removal builds on it. Loading, storing and removing do nothing for an
// empty id.
const QString keyPrefix = QStringLiteral("prompt_inputs_");

// storePromptInputs writes strings only, which come back without quotes. Other JSON kinds are
// turned into text instead of failing the load: 5.0 gives "5" and null gives "null".
QString printedJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers print without a fraction, as they were written.
        if (d == static_cast<double>(static_cast<qint64>(d)) && std::abs(d) < 9e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

} // namespace

QString PromptInputs::promptInputsKey(const QString& id) {
    return keyPrefix + id;
}

QString PromptInputs::promptTextDigest(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QStringList> PromptInputs::loadPromptInputs(const RememberedInputsStore& store,
                                                          const QString& id, const QString& promptText) {
    if (id.isEmpty())
        return std::nullopt;
    const auto stored = store.readString(promptInputsKey(id));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
    // A damaged entry is treated like an absent one, so the caller has a single case to handle.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue hash = object.value(QStringLiteral("hash"));
    const QJsonValue values = object.value(QStringLiteral("values"));
    // A missing member reads as Undefined, which is neither a string nor an array, so it is
    // rejected here without a separate check.
    if (!hash.isString() || hash.toString() != promptTextDigest(promptText) || !values.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue& value : values.toArray())
        result.append(printedJson(value));
    return result;
}

QCoro::Task<> PromptInputs::storePromptInputs(RememberedInputsStore& store, const QString& id,
                                              const QString& promptText, const QStringList& values) {
    if (id.isEmpty())
        co_return;
    // Removing the entry, rather than leaving it, keeps the values of an earlier run from coming
    // back on the next load.
    if (values.isEmpty()) {
        co_await store.remove(promptInputsKey(id));
        co_return;
    }
    // Members in this order: hash, then values. QJsonObject would sort them, so write by hand.
    const QByteArray hash =
        QJsonDocument(QJsonArray{promptTextDigest(promptText)}).toJson(QJsonDocument::Compact);
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact);
    // QJsonDocument takes an array or object at the top, so the digest was wrapped in a
    // one-element array to be quoted. Cutting the first and last character drops the brackets and
    // keeps the quotes: ["ab"] becomes "ab".
    const QString json = QStringLiteral("{\"hash\":") + QString::fromUtf8(hash.mid(1, hash.size() - 2)) +
                         QStringLiteral(",\"values\":") + QString::fromUtf8(list) + u'}';
    co_await store.writeString(promptInputsKey(id), json);
}

namespace {

// Built outside the coroutine: GCC 12 mishandles capturing lambdas created inside one.
std::function<bool(const QString&)> keyIdIs(QString id) {
    return [id = std::move(id)](const QString& keyId) { return keyId == id; };
}

} // namespace

QCoro::Task<> PromptInputs::removePromptInputs(RememberedInputsStore& store, const QString& id) {
    if (id.isEmpty())
        co_return;
    // Tasks start eagerly: every removal is under way before the first is awaited.
    std::vector<QCoro::Task<>> removals;
    // The id is matched against the keys present in the store, so an id without an entry starts no
    // removal.
    for (const QString& key : promptInputKeys(store, keyIdIs(id)))
        removals.push_back(store.remove(key));
    // Wait for all of them even when one fails, then report the first failure.
    std::exception_ptr failure;
    for (auto& removal : removals) {
        try {
            co_await removal;
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Rethrown only after the loop, when no removal is left running.
    if (failure)
        std::rethrow_exception(failure);
}

QStringList PromptInputs::promptInputKeys(const RememberedInputsStore& store,
                                          const std::function<bool(const QString& id)>& filter) {
    QStringList result;
    for (const QString& key : store.keys()) {
        // The length test drops a key that is the bare prefix, whose id would be empty.
        if (!key.startsWith(keyPrefix) || key.size() <= keyPrefix.size())
            continue;
        // The filter sees the id without its prefix, "42" for "prompt_inputs_42". An empty
        // std::function tests false and lets every id through.
        if (filter && !filter(key.mid(keyPrefix.size())))
            continue;
        result.append(key);
    }
    return result;
}

} // namespace lw
