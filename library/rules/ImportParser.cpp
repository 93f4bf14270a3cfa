// SPDX-License-Identifier: MIT
#include "library/rules/ImportParser.h"

#include "data/state/ImportProgress.h"
#include "engine/Errors.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// The value of the whole text. QJsonDocument takes only objects and arrays: a text that
// starts as one is read as it is (a copy of a file of tens of megabytes would only cost
// memory), any other as the single element of an array around it, which is valid JSON
// exactly when the text is one JSON value.
QJsonValue decodeJsonValue(QByteArrayView utf8) {
    qsizetype first = 0;
    while (first < utf8.size() &&
           (utf8[first] == ' ' || utf8[first] == '\t' || utf8[first] == '\n' || utf8[first] == '\r'))
        ++first;
    QJsonParseError error{};
    if (first < utf8.size() && (utf8[first] == '{' || utf8[first] == '[')) {
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(utf8.data(), utf8.size()), &error);
        if (error.error != QJsonParseError::NoError)
            throw FormatError(u"Invalid JSON file."_s);
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    QByteArray wrapped;
    wrapped.reserve(utf8.size() + 2);
    wrapped.append('[');
    wrapped.append(utf8.data(), utf8.size());
    wrapped.append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw FormatError(u"Invalid JSON file."_s);
    return document.array().first();
}

// Checked without decoding: the text's UTF-16 copy would be thrown away at once.
void requireUtf8(QByteArrayView utf8) {
    if (!utf8.isValidUtf8())
        throw AppError(u"The file is not UTF-8 text"_s);
}

bool hasOriginId(const QJsonObject& object) {
    const QJsonValue origin = object.value("originId"_L1);
    return origin.isString() && !origin.toString().trimmed().isEmpty();
}

// Records `value` under `key`: a repeated key replaces the earlier value in its place.
template <typename Record>
void record(QList<Record>& list, QHash<QString, qsizetype>& positions, const QString& key, Record value) {
    const auto it = positions.constFind(key);
    if (it != positions.constEnd()) {
        list[*it] = std::move(value);
        return;
    }
    positions.insert(key, list.size());
    list.append(std::move(value));
}

} // namespace

ImportData parseImportData(QByteArrayView utf8, ImportProgress* progress) {
    if (progress)
        progress->begin(ImportProgress::Step::Decoding);
    requireUtf8(utf8);
    const QJsonValue root = decodeJsonValue(utf8);
    if (root.isNull())
        throw AppError(u"The file holds no data"_s);
    if (!root.isObject())
        throw FormatError(u"Invalid file format."_s);
    const QJsonObject object = root.toObject();
    const QJsonValue categoriesValue = object.value("categories"_L1);
    const QJsonValue promptsValue = object.value("prompts"_L1);
    if (!categoriesValue.isArray() || !promptsValue.isArray())
        throw FormatError(u"File must include categories and prompts lists."_s);
    const QJsonArray categories = categoriesValue.toArray();
    const QJsonArray prompts = promptsValue.toArray();
    if (progress)
        progress->begin(ImportProgress::Step::Checking, categories.size() + prompts.size());

    ImportData data;
    data.categories.reserve(categories.size());
    data.prompts.reserve(prompts.size());
    QHash<QString, qsizetype> categoryAt;
    categoryAt.reserve(categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const QJsonValue element = categories.at(i);
        if (!element.isObject())
            throw FormatError(u"Invalid category at index %1."_s.arg(i));
        const QJsonObject item = element.toObject();
        if (!hasOriginId(item))
            throw FormatError(u"Category at index %1 is missing originId."_s.arg(i));
        PromptCategory category = promptCategoryFromJson(item);
        if (category.id.trimmed().isEmpty())
            throw FormatError(u"Category at index %1 has an empty id."_s.arg(i));
        const QString id = category.id;
        record(data.categories, categoryAt, id, std::move(category));
        if (progress)
            progress->advance();
    }

    QHash<QString, qsizetype> promptAt;
    promptAt.reserve(prompts.size());
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        if (progress)
            progress->advance();
        const QJsonValue element = prompts.at(i);
        if (!element.isObject())
            throw FormatError(u"Invalid prompt at index %1."_s.arg(i));
        const QJsonObject item = element.toObject();
        if (!hasOriginId(item))
            throw FormatError(u"Prompt at index %1 is missing originId."_s.arg(i));
        PromptEntry prompt = promptEntryFromJson(item);
        // A prompt without an id or without a category of this file is left out.
        if (prompt.id.trimmed().isEmpty() || prompt.categoryId.trimmed().isEmpty() ||
            !categoryAt.contains(prompt.categoryId))
            continue;
        const QString id = prompt.id;
        record(data.prompts, promptAt, id, std::move(prompt));
    }
    return data;
}

ImportParseOutcome parseImportBytes(QByteArrayView utf8) noexcept {
    ImportParseOutcome outcome;
    try {
        outcome.data = parseImportData(utf8);
    } catch (const FormatError& e) {
        outcome.failure = ImportParseOutcome::Failure::Format;
        outcome.message = e.message();
    } catch (...) {
        outcome.failure = ImportParseOutcome::Failure::Other;
        outcome.message = currentErrorText();
    }
    return outcome;
}

} // namespace lw
