// SPDX-License-Identifier: MIT
#include "library/rules/ExportFormat.h"

#include "engine/text/JsonText.h"
#include "engine/time/DateTimeTextConverter.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace lw {

namespace {

// Writes the export's JSON text by hand and forms its file name. exportJson() writes the head,
// then appendList() turns each record into an ordered member list through the function it is
// given, and appendObject() and appendScalar() write that list out. The append functions leave no
// comma or line break behind their value; the caller adds those, since only it knows whether more
// follows.
QJsonValue timeValue(const std::optional<DateTime>& time) {
    // A missing time becomes null rather than a missing key, so every record has the same members.
    if (!time)
        return QJsonValue(QJsonValue::Null);
    return DateTimeTextConverter::toText(time->toUtc());
}

void indent(QByteArray& out, int level) {
    out.append(QByteArray(level * 2, ' '));
}

void appendScalar(QByteArray& out, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::String:
        appendJsonString(out, value.toString());
        break;
    case QJsonValue::Double: {
        // Colours, icons and the version are whole numbers.
        const double d = value.toDouble();
        const auto whole = static_cast<qint64>(d);
        // 3.0 is written as 3; 0.5 differs from its cast value 0 and is written with 17
        // significant digits, enough to read the same double back.
        out.append(double(whole) == d ? QByteArray::number(whole) : QByteArray::number(d, 'g', 17));
        break;
    }
    // Arrays, objects and undefined values have no form here and become null, so an export object
    // can hold scalars only.
    default:
        out.append("null");
        break;
    }
}

// The opening brace is not indented, because the caller has already written the key or the
// indentation before it. `level` is the depth of the closing brace; members stand one deeper.
void appendObject(QByteArray& out, const ExportObject& object, int level) {
    out.append("{\n");
    for (qsizetype i = 0; i < object.size(); ++i) {
        indent(out, level + 1);
        appendJsonString(out, object[i].first);
        out.append(": ");
        appendScalar(out, object[i].second);
        // JSON allows no comma after the last member.
        out.append(i + 1 < object.size() ? ",\n" : "\n");
    }
    indent(out, level);
    out.append('}');
}

template <typename Record, typename ToMap>
void appendList(QByteArray& out, const QList<Record>& records, ToMap toMap, int level) {
    // Returns early so that an empty list stays on one line instead of having its brackets on two.
    if (records.isEmpty()) {
        out.append("[]");
        return;
    }
    out.append("[\n");
    for (qsizetype i = 0; i < records.size(); ++i) {
        indent(out, level + 1);
        appendObject(out, toMap(records[i]), level + 1);
        out.append(i + 1 < records.size() ? ",\n" : "\n");
    }
    indent(out, level);
    out.append(']');
}

} // namespace

ExportObject categoryToExportMap(const PromptCategory& c) {
    // Colour and icon go in as doubles, the number type appendScalar() handles and writes back as
    // whole numbers.
    return {{u"id"_s, c.id},
            {u"originId"_s, c.originId},
            {u"name"_s, c.name},
            {u"color"_s, double(c.color)},
            {u"icon"_s, double(c.icon)},
            {u"whenDeleted"_s, timeValue(c.whenDeleted)}};
}

ExportObject promptToExportMap(const PromptEntry& p) {
    return {{u"id"_s, p.id},
            {u"originId"_s, p.originId},
            {u"title"_s, p.title},
            {u"prompt"_s, p.prompt},
            {u"categoryId"_s, p.categoryId},
            {u"timestamp"_s, timeValue(p.timestamp)},
            {u"whenDeleted"_s, timeValue(p.whenDeleted)}};
}

QByteArray exportJson(const QList<PromptCategory>& categories, const QList<PromptEntry>& prompts,
                      const DateTime& exportedAt) {
    QByteArray out;
    // About 300 bytes per prompt and 150 per category.
    out.reserve(256 + categories.size() * 160 + prompts.size() * 320);
    out.append("{\n");
    indent(out, 1);
    out.append("\"type\": \"lantern_wise_data\",\n");
    indent(out, 1);
    out.append("\"version\": 1,\n");
    indent(out, 1);
    out.append("\"exportedAt\": ");
    appendJsonString(out, DateTimeTextConverter::toText(exportedAt.toUtc()));
    out.append(",\n");
    indent(out, 1);
    out.append("\"categories\": ");
    // Level 1 is the depth of the key: records stand at level 2 and their members at level 3, six
    // spaces in.
    appendList(out, categories, categoryToExportMap, 1);
    out.append(",\n");
    indent(out, 1);
    out.append("\"prompts\": ");
    appendList(out, prompts, promptToExportMap, 1);
    out.append("\n}");
    return out;
}

QString exportFileName(const QString& productName, const DateTime& exportedAt) {
    // The name carries no zone, so the digits must be brought to UTC before they are formatted.
    const QDateTime utc = exportedAt.toUtc().toQDateTime().toUTC();
    return productName + u"_"_s + utc.toString(u"yyyyMMdd_HHmmss"_s) + u".json"_s;
}

} // namespace lw
