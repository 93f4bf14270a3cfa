// SPDX-License-Identifier: MIT
#pragma once

#include "templates/NumberValues.h"
#include "templates/TemplateField.h"
#include "templates/TemplateSegment.h"

#include <QStringList>
#include <QVariantMap>

namespace lw::test {

// U+001F, the unit separator that joins a multi-select field's values.
inline const QString US = QString(QChar(0x1F));

// An absent value becomes "none", so a field with no minimum stays distinct from one whose minimum
// is 0.
inline QString describeNumber(const std::optional<double>& v) {
    return v ? NumberValues::shortest(*v) : QStringLiteral("none");
}

inline QString describeInt(const std::optional<int>& v) {
    return v ? QString::number(*v) : QStringLiteral("none");
}

// A present but empty text gives "" and an absent one gives "none", so a row can check either. A
// present text that reads "none" looks the same as an absent one.
inline QString describeText(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("none");
}

inline QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Every attribute of a parsed field as text, so table rows can name just the ones they check.
inline QVariantMap describeField(const TemplateField& f) {
    // The enum prefix is cut from the printed name, so a table row writes just the bare value
    // name; the colour format below gets the same treatment.
    QString type = printedName(f.type);
    type.remove(QStringLiteral("_TemplateFieldType."));
    QString color = printedName(f.colorFormat);
    color.remove(QStringLiteral("_TemplateColorFormat."));
    // These keys are the attribute names that expected rows must use. Nearly everything is stored
    // as text, while "options" stays a string list, which is why fieldMismatches has a separate
    // comparison for lists.
    return {
        {QStringLiteral("token"), f.token},
        {QStringLiteral("label"), f.label},
        {QStringLiteral("default"), f.defaultValue},
        {QStringLiteral("type"), type},
        {QStringLiteral("format"), f.dateTimeFormat},
        {QStringLiteral("color"), color},
        {QStringLiteral("separator"), f.separator},
        {QStringLiteral("last"), describeText(f.lastSeparator)},
        {QStringLiteral("pair"), describeText(f.pairSeparator)},
        {QStringLiteral("empty"), f.emptyText},
        {QStringLiteral("prefix"), f.itemPrefix},
        {QStringLiteral("suffix"), f.itemSuffix},
        {QStringLiteral("options"), f.options},
        {QStringLiteral("min"), describeNumber(f.min)},
        {QStringLiteral("max"), describeNumber(f.max)},
        {QStringLiteral("step"), describeNumber(f.step)},
        {QStringLiteral("precision"), describeInt(f.precision)},
        {QStringLiteral("minLines"), describeInt(f.minLines)},
        {QStringLiteral("maxLines"), describeInt(f.maxLines)},
        {QStringLiteral("block"), boolText(f.block)},
        {QStringLiteral("standalone"), boolText(f.standalone)},
        {QStringLiteral("trailing"), boolText(f.trailing)},
        {QStringLiteral("optional"), boolText(f.optional)},
        {QStringLiteral("controller"), f.controller ? f.controller->text() : QStringLiteral("<none>")},
    };
}

// "T:" + literal text or "F:" + token, one entry per segment.
inline QStringList describeSegments(const TemplateSegments& segments) {
    // Entries keep the order of the segments, so comparing the whole list also checks where each
    // field sits between the literal texts.
    QStringList out;
    for (const TemplateSegment& s : segments)
        out.append(s.isField() ? QStringLiteral("F:") + s.fieldPtr()->token
                               : QStringLiteral("T:") + s.text());
    return out;
}

// Empty when every expected attribute matches; else one line per difference.
inline QString fieldMismatches(const TemplateField& field, const QVariantMap& expected) {
    // Only the attributes named in expected are compared; others that differ go unnoticed.
    // Differences are collected rather than stopping at the first, so one failing row shows them
    // all.
    const QVariantMap actual = describeField(field);
    QStringList problems;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // A missing key would otherwise read as an invalid variant whose text is empty, and a
        // misspelt attribute expected to be "" would pass.
        if (!actual.contains(it.key())) {
            problems.append(QStringLiteral("unknown attribute ") + it.key());
            continue;
        }
        // One list on either side is enough to compare both as lists, so item boundaries count.
        // Otherwise both are compared as text, which lets a row give a plain 3 or true and match
        // the stored "3" or "true".
        const QVariant a = actual.value(it.key());
        const bool same =
            a.typeId() == QMetaType::QStringList || it.value().typeId() == QMetaType::QStringList
                ? a.toStringList() == it.value().toStringList()
                : a.toString() == it.value().toString();
        if (!same) {
            // Items are bracketed one by one, so the list a, b prints as [a], [b] and a comma
            // inside an item can't be taken for a boundary. An empty list prints as [].
            const auto show = [](const QVariant& v) {
                return v.typeId() == QMetaType::QStringList
                           ? u'[' + v.toStringList().join(QStringLiteral("], [")) + u']'
                           : u'"' + v.toString() + u'"';
            };
            problems.append(it.key() + QStringLiteral(": got ") + show(a) + QStringLiteral(", want ") +
                            show(it.value()));
        }
    }
    return problems.join(u'\n');
}

} // namespace lw::test
