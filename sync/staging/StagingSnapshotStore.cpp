// SPDX-License-Identifier: MIT
#include "sync/staging/StagingSnapshotStore.h"

#include "engine/text/JsonText.h"
#include "sync/staging/EcmaNumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <QHash>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Keeps the staging snapshot in the preference store as one user id and ten ordered text maps,
// next to separate keys for the last signed-in, active and unstaged accounts. On a write,
// encodeSnapshotMap turns each map into a compact JSON object and the texts go out together. On a
// read, decodeSnapshotMap parses the text with Qt and then scans it again for the order of its
// members, which QJsonObject loses. A missing or unreadable map comes back empty instead of
// failing the read.
const std::array<const QString*, 11> kSnapshotKeys{&stagingkeys::snapshotUserId,
                                                   &stagingkeys::categories,
                                                   &stagingkeys::prompts,
                                                   &stagingkeys::categoryUpdatedAts,
                                                   &stagingkeys::promptUpdatedAts,
                                                   &stagingkeys::categoryOriginIds,
                                                   &stagingkeys::promptOriginIds,
                                                   &stagingkeys::categoryQueuedColumns,
                                                   &stagingkeys::promptQueuedColumns,
                                                   &stagingkeys::categoryColumnPrints,
                                                   &stagingkeys::promptColumnPrints};

// The list clearStagingSnapshot removes. A key that writeStagingSnapshot writes but kSnapshotKeys
// lacks would outlive a clear, so the two must name the same keys.
QStringList snapshotKeys() {
    QStringList keys;
    for (const QString* key : kSnapshotKeys)
        keys.append(*key);
    return keys;
}

QString jsonMemberText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return ecmaNumberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Null:
        return u"null"_s;
    default:
        // Arrays and objects have no plain text, so they are kept as their compact JSON.
        return QString::fromUtf8(
            QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    }
}

// Where each name of the root object's members stands when a ':' follows it at once,
// found in one pass: searching the text once per member takes seconds for the twenty
// thousand members of a large snapshot.
QHash<QStringView, qsizetype> memberNamePositions(QStringView text) {
    // The keys are views into the caller's text, so that text must outlive the returned hash and
    // stay unchanged.
    QHash<QStringView, qsizetype> out;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            const qsizetype start = i;
            // Strings are consumed whole, so braces, brackets and colons inside them affect
            // neither the depth nor the search for names. The loop leaves i on the closing quote.
            for (++i; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
                // Steps over the escaped character, so an escaped quote does not end the string.
                if (text[i] == QLatin1Char('\\'))
                    ++i;
            }
            // The view includes both quotes, as quotedName's result does: in {"a":"1"} the name
            // starts at 1 and ends at 3, giving three characters. The min keeps the length inside
            // the text when a string is not closed.
            const QStringView name = text.mid(start, std::min(i, text.size() - 1) - start + 1);
            // Depth 1 is the root object. In {"a":{"b":"1"},"b":"2"} the inner "b" sits at depth 2
            // and is passed over, so "b" is recorded at 15. Of repeated names the first position
            // stays.
            if (depth == 1 && i + 1 < text.size() && text[i + 1] == QLatin1Char(':') && !out.contains(name))
                out.insert(name, start);
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            --depth;
        }
    }
    return out;
}

// The member's name as compact JSON writes it.
QString quotedName(const QString& key) {
    // The result must match the text's spelling character for character, since decodeInTextOrder
    // looks it up there. ASCII names take the path that builds no QJsonDocument.
    if (isAsciiText(key)) {
        QByteArray quoted;
        appendJsonString(quoted, key);
        return QString::fromLatin1(quoted);
    }
    // ["key"] → "key"
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// Members in the order the text gives them (QJsonObject sorts its keys).
OrderedTextMap decodeInTextOrder(const QString& text, const QJsonObject& object) {
    // Takes the values from the parsed object and only the order from the text. For
    // {"b":"1","a":"2"} the object yields a, b; their positions are 9 and 1, so the result is b,
    // a.
    OrderedTextMap out;
    QList<std::pair<qsizetype, QString>> positioned;
    const QHash<QStringView, qsizetype> positions = memberNamePositions(text);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString name = quotedName(it.key());
        const auto found = positions.constFind(QStringView(name));
        // The fallback covers names the scan did not record. One that indexOf cannot find either,
        // for example because a space precedes its colon, gets -1 and sorts to the front.
        positioned.append(
            {found != positions.cend() ? *found : text.indexOf(name + QLatin1Char(':')), it.key()});
    }
    // Stable, so members with equal positions keep the object's key order.
    std::stable_sort(positioned.begin(), positioned.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, key] : positioned)
        out.insert(key, jsonMemberText(object.value(key)));
    return out;
}

} // namespace

// A key that was never stored and one holding empty text both read as an empty id; the two readers
// below do the same.
QString StagingSnapshotStore::readStagingSnapshotUserId() const {
    return m_preferences.readString(stagingkeys::snapshotUserId).value_or(QString());
}

QString StagingSnapshotStore::readLastSignedInUserId() const {
    return m_preferences.readString(stagingkeys::lastSignedInUserId).value_or(QString());
}

QString StagingSnapshotStore::readUnstagedUserId() const {
    return m_preferences.readString(stagingkeys::unstagedUserId).value_or(QString());
}

OrderedTextMap StagingSnapshotStore::readSnapshotMap(const QString& key) const {
    return decodeSnapshotMap(m_preferences.readString(key));
}

LocalStagingSnapshot StagingSnapshotStore::readStoredSnapshot() const {
    // The maps are matched to the struct's members by position and all have the same type, so a
    // swapped pair would compile and silently mix up the maps. Keep this order in step with
    // LocalStagingSnapshot.
    return LocalStagingSnapshot{readSnapshotMap(stagingkeys::categories),
                                readSnapshotMap(stagingkeys::prompts),
                                readSnapshotMap(stagingkeys::categoryUpdatedAts),
                                readSnapshotMap(stagingkeys::promptUpdatedAts),
                                readSnapshotMap(stagingkeys::categoryOriginIds),
                                readSnapshotMap(stagingkeys::promptOriginIds),
                                readSnapshotMap(stagingkeys::categoryQueuedColumns),
                                readSnapshotMap(stagingkeys::promptQueuedColumns),
                                readSnapshotMap(stagingkeys::categoryColumnPrints),
                                readSnapshotMap(stagingkeys::promptColumnPrints)};
}

QCoro::Task<> StagingSnapshotStore::saveLastSignedInUserId(QString userId) {
    co_await m_preferences.writeString(stagingkeys::lastSignedInUserId, userId);
}

QCoro::Task<> StagingSnapshotStore::saveActiveUserId(QString userId) {
    co_await m_preferences.writeString(stagingkeys::activeUserId, userId);
}

QCoro::Task<> StagingSnapshotStore::saveUnstagedUserId(QString userId) {
    // Removal and an empty id look the same to readUnstagedUserId, which answers with empty text
    // for a missing key.
    if (userId.isEmpty())
        co_await m_preferences.remove(stagingkeys::unstagedUserId);
    else
        co_await m_preferences.writeString(stagingkeys::unstagedUserId, userId);
}

// Both arguments are taken by value, so the coroutine owns them while it is suspended. Empty maps
// are written too, as {}, which replaces whatever an earlier snapshot left under that key.
QCoro::Task<> StagingSnapshotStore::writeStagingSnapshot(QString userId, LocalStagingSnapshot snapshot) {
    QList<std::pair<QString, QString>> values{
        {stagingkeys::snapshotUserId, userId},
        {stagingkeys::categories, encodeSnapshotMap(snapshot.categoryFingerprints)},
        {stagingkeys::prompts, encodeSnapshotMap(snapshot.promptFingerprints)},
        {stagingkeys::categoryUpdatedAts, encodeSnapshotMap(snapshot.categoryUpdatedAts)},
        {stagingkeys::promptUpdatedAts, encodeSnapshotMap(snapshot.promptUpdatedAts)},
        {stagingkeys::categoryOriginIds, encodeSnapshotMap(snapshot.categoryOriginIds)},
        {stagingkeys::promptOriginIds, encodeSnapshotMap(snapshot.promptOriginIds)},
        {stagingkeys::categoryQueuedColumns, encodeSnapshotMap(snapshot.categoryQueuedColumns)},
        {stagingkeys::promptQueuedColumns, encodeSnapshotMap(snapshot.promptQueuedColumns)},
        {stagingkeys::categoryColumnPrints, encodeSnapshotMap(snapshot.categoryColumnPrints)},
        {stagingkeys::promptColumnPrints, encodeSnapshotMap(snapshot.promptColumnPrints)},
    };
    co_await m_preferences.writeStrings(std::move(values));
}

QCoro::Task<> StagingSnapshotStore::clearStagingSnapshot() {
    co_await m_preferences.removeAll(snapshotKeys());
}

OrderedTextMap StagingSnapshotStore::decodeSnapshotMap(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON with another root, such as an array, is treated like broken text.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return decodeInTextOrder(*text, document.object());
}

QString StagingSnapshotStore::encodeSnapshotMap(const OrderedTextMap& map) {
    // Written by hand: QJsonObject would sort the members by key.
    QByteArray out("{");
    bool first = true;
    for (const auto& [key, value] : map.entries()) {
        if (!first)
            out.append(',');
        first = false;
        // Both texts must be ASCII for the short path; a single other character in either sends
        // the member through QJsonDocument.
        if (isAsciiText(key) && isAsciiText(value)) {
            // Ids, fingerprints and times: twenty thousand QJsonDocuments cost a sign-out most of its time.
            appendJsonString(out, key);
            out.append(':');
            appendJsonString(out, value);
            continue;
        }
        const QByteArray member = QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact);
        // Strips the braces of the one-member object, so {"é":"x"} adds "é":"x" to the object
        // being built.
        out.append(member.mid(1, member.size() - 2));
    }
    out.append('}');
    return QString::fromUtf8(out);
}

} // namespace lw
