// SPDX-License-Identifier: MIT
#include "templates/ChoiceValues.h"

#include "templates/TemplateField.h"
#include "templates/TemplateScanner.h"
#include "templates/TemplateText.h"

namespace lw {

// Reads what a choice, multi-select or boolean field holds and maps it onto the field's options.
// An option may be named by its text or by "#n", counted from 1. For multi-select values,
// splitMultiValue picks one of three ways to cut the text, selectedOptions turns the pieces into
// options, and joinMultiValue writes these back with the unit separator between them. The
// splitting leaves escapes in the pieces; selectedOptions removes them after trimming. The class
// holds no state, so a caller with many look-ups can pass in its own option index.
std::optional<qint64> ChoiceValues::parseOptionNumber(QStringView text) {
    if (!text.startsWith(u'#'))
        return std::nullopt;
    return TemplateText::parseInteger(TemplateText::trimmedView(text.mid(1)));
}

// The exact text is tried before the number, so an option that is itself called "#2" can be picked
// by name. With the options "red" and "green", "#2" gives "green", while "#3", "blue" and blank
// text all give "red".
QString ChoiceValues::resolveChoiceValue(const QStringList& options, QStringView text,
                                         const QHash<QString, int>* index) {
    if (options.isEmpty())
        return {};
    const QString t = TemplateText::trimmed(text);
    if (!t.isEmpty()) {
        // One look-up: a linear scan is cheaper than building an index for it.
        if (index ? index->contains(t) : options.contains(t))
            return t;
        // The range is checked on the 64-bit number, so the narrowing to int below cannot wrap.
        if (const auto n = parseOptionNumber(t); n && *n >= 1 && *n <= options.size())
            return options[int(*n - 1)];
    }
    return options.first();
}

// Every character goes through the scanner in order, because it carries the escape state from one
// to the next. The pieces keep their escape characters.
QStringList ChoiceValues::splitAtUnescapedCommas(const QString& value) {
    QStringList pieces;
    qsizetype start = 0;
    TemplateScanner scanner;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (scanner.isUnescaped(value[i], u',')) {
            pieces.append(value.mid(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when it is empty: "a," gives "a" and "", and an empty value gives one
    // empty piece.
    pieces.append(value.mid(start));
    return pieces;
}

QStringList ChoiceValues::splitAtSeparator(const QString& value, const QString& separator) {
    // An empty separator would match at every position without moving j, and the loop would not
    // end.
    if (separator.isEmpty())
        return {value};
    QStringList pieces;
    const qsizetype n = value.size();
    const qsizetype len = separator.size();
    qsizetype start = 0;
    TemplateScanner scanner;
    qsizetype j = 0;
    // The last position tried is the last one where the whole separator still fits; a value
    // shorter than the separator stays in one piece.
    while (j <= n - len) {
        // The characters of a matched separator are skipped unread: after it the parity starts
        // afresh, exactly as after any other unescaped character.
        if (scanner.unescaped(value[j]) && QStringView(value).mid(j, len) == separator) {
            pieces.append(value.mid(start, j - start));
            j += len;
            start = j;
            continue;
        }
        ++j;
    }
    pieces.append(value.mid(start));
    return pieces;
}

QStringList ChoiceValues::splitMultiValue(const QString& value, const QString& separator) {
    if (value.isEmpty())
        return {};
    // The unit separator marks a value that was already joined, so it goes before the field's own
    // separator and before commas, and escapes play no part in this split.
    if (value.contains(unitSeparator))
        return value.split(unitSeparator);
    if (separator.isEmpty() || !value.contains(separator))
        return splitAtUnescapedCommas(value);
    // Once the field's separator occurs, commas are plain text: with ";", "a, b;c" gives "a, b"
    // and "c".
    return splitAtSeparator(value, separator);
}

// Unlike resolveChoiceValue, an item that names no option is dropped, with no fallback to the
// first one.
QStringList ChoiceValues::selectedOptions(const QString& value, const QStringList& options,
                                          const QHash<QString, int>* index, const QString& separator) {
    if (value.isEmpty() || options.isEmpty())
        return {};
    // Declared outside the block because index points to it for the whole loop.
    QHash<QString, int> built;
    if (!index) {
        built = TemplateField::buildOptionIndex(options);
        index = &built;
    }
    QStringList result;
    for (const QString& raw : splitMultiValue(value, separator)) {
        const QString item = TemplateText::unescapeMultiValueItem(TemplateText::trimmedView(raw));
        if (item.isEmpty())
            continue;
        QString taken;
        if (const auto it = index->constFind(item);
            it != index->constEnd() && *it >= 0 && *it < options.size()) {
            taken = options[*it];
        } else if (item.startsWith(u'#')) {
            const auto n = TemplateText::parseInteger(TemplateText::trimmedView(QStringView(item).mid(1)));
            if (!n || *n < 1 || *n > options.size())
                continue;
            taken = options[int(*n - 1)];
        } else {
            continue;
        }
        // Repeats are found by option text, however the item was written: "red,#1" gives "red"
        // once when it is the first option.
        if (!result.contains(taken))
            result.append(taken);
    }
    return result;
}

QString ChoiceValues::joinMultiValue(const QString& value, const QStringList& options,
                                     const QString& separator, const QHash<QString, int>* index) {
    return selectedOptions(value, options, index, separator).join(unitSeparator);
}

std::optional<QString> ChoiceValues::parseBoolWord(QStringView text) {
    const QString t = TemplateText::trimmed(text).toLower();
    if (t == u"true" || t == u"1" || t == u"yes" || t == u"on")
        return QStringLiteral("true");
    if (t == u"false" || t == u"0" || t == u"no" || t == u"off")
        return QStringLiteral("false");
    return std::nullopt;
}

} // namespace lw
