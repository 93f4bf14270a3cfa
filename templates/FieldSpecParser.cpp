// SPDX-License-Identifier: MIT
#include "templates/FieldSpecParser.h"

#include "templates/ChoiceValues.h"
#include "templates/ColorValues.h"
#include "templates/DateTimeFormats.h"
#include "templates/NumberValues.h"
#include "templates/TemplateScanner.h"
#include "templates/TemplateText.h"

#include <limits>

namespace lw {

namespace {

using T = TemplateText;

// Walks a text with the escape and quote rules of argument lists: both quote characters open a
// quoted run wherever they stand (an in-word apostrophe is no quote mark), and the same unescaped
// character closes it. Calls stop(i) on every unescaped character outside quoted runs.
template <typename Stop> std::optional<qsizetype> scanOutsideQuotes(QStringView text, Stop stop) {
    // One scanner lives for the whole walk because whether a character is escaped or quoted
    // depends on those before it, so each index has to pass through it in order, even those that
    // are skipped.
    TemplateScanner scanner;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!scanner.outsideQuotes(text, i))
            continue;
        // Tested before the callback, so stop never sees an opening quote mark, while an in-word
        // apostrophe goes on to it like a plain character.
        if (T::isQuoteMark(text, i)) {
            scanner.openQuote(c);
            continue;
        }
        if (stop(i, c))
            return i;
    }
    // Reached when no call to stop returned true. A quote that is never closed also leads here,
    // since it hides the rest of the text from stop.
    return std::nullopt;
}

// Absent, blank and unreadable values all come back as none, which is what lets readArg move on to
// the positional argument.
std::optional<double> parseNumberArg(const std::optional<QString>& v) {
    if (!v)
        return std::nullopt;
    const QStringView t = T::trimmedView(*v);
    if (t.isEmpty())
        return std::nullopt;
    return T::parseDecimal(t);
}

// Zero is a valid precision. The upper bound is checked before the cast, so a huge number is
// rejected instead of being cut down to some other int.
std::optional<int> parsePrecision(const std::optional<QString>& v) {
    if (!v)
        return std::nullopt;
    const auto n = T::parseInteger(T::trimmedView(*v));
    if (!n || *n < 0 || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

// Differs from parsePrecision in its lower bound: a count of 0 lines is refused.
std::optional<int> parseLineCount(const std::optional<QString>& v) {
    if (!v)
        return std::nullopt;
    const auto n = T::parseInteger(T::trimmedView(*v));
    if (!n || *n < 1 || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

// The key must be given in lower case, as parseArgumentList stores its keys that way. An argument
// given with an empty value is still returned, as an empty string.
std::optional<QString> named(const FieldSpecParser::ArgumentList& args, const char16_t* key) {
    const auto it = args.named.constFind(QString::fromUtf16(key));
    if (it == args.named.constEnd())
        return std::nullopt;
    return *it;
}

// The index counts positional arguments alone; named ones take up no slot. In number(max=9, 2) the
// 2 has index 0 and becomes the minimum.
std::optional<QString> positional(const FieldSpecParser::ArgumentList& args, int i) {
    if (i < args.positional.size())
        return args.positional[i];
    return std::nullopt;
}

// A named value that does not read falls back to the positional one.
template <typename Read>
auto readArg(const FieldSpecParser::ArgumentList& args, const std::optional<QString>& namedValue, int index,
             Read read) -> decltype(read(namedValue)) {
    // For number(min=x, 5) the named "x" does not parse, so the positional 5 at index 0 is used as
    // the minimum.
    if (auto v = read(namedValue))
        return v;
    return read(positional(args, index));
}

// Folds ASCII capitals in the text only, so the keyword itself must be lower case. This is a mere
// prefix test: "datetime" passes for "date", and matchTypeCall has to check what follows.
bool asciiStartsWithLower(QStringView text, QStringView keyword) {
    if (text.size() < keyword.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != keyword[i].unicode())
            return false;
    }
    return true;
}

// Each setting is read on its own, so one unreadable argument leaves the others in force and just
// its own field unset.
void applyNumberSpec(FieldSpecParser::TemplateFieldSpec& spec, QStringView argText) {
    const auto args = FieldSpecParser::parseArgumentList(argText);
    spec.min = readArg(args, named(args, u"min"), 0, parseNumberArg);
    spec.max = readArg(args, named(args, u"max"), 1, parseNumberArg);
    spec.step = readArg(args, named(args, u"step"), 2, parseNumberArg);
    spec.precision = readArg(args, named(args, u"precision"), 3, parsePrecision);
    // Bounds given in reverse are put in order, so that later code can rely on min <= max when
    // both are set: number(10, 1) yields 1 to 10.
    if (spec.min && spec.max && *spec.min > *spec.max)
        std::swap(spec.min, spec.max);
}

// Sets no type: a textarea is a Text field with multiline set, so code that looks at the type
// alone can't tell the two apart.
void applyTextareaSpec(FieldSpecParser::TemplateFieldSpec& spec, QStringView argText) {
    const auto args = FieldSpecParser::parseArgumentList(argText);
    // "minlines" is consulted only when "min" is absent, likewise "maxlines".
    const auto minNamed =
        args.named.contains(QStringLiteral("min")) ? named(args, u"min") : named(args, u"minlines");
    const auto maxNamed =
        args.named.contains(QStringLiteral("max")) ? named(args, u"max") : named(args, u"maxlines");
    spec.multiline = true;
    // If "min" is present but unreadable, the fallback is the first positional argument and not
    // "minlines", because minNamed was already chosen by presence.
    spec.minLines = readArg(args, minNamed, 0, parseLineCount);
    spec.maxLines = readArg(args, maxNamed, 1, parseLineCount);
    if (spec.minLines && spec.maxLines && *spec.minLines > *spec.maxLines)
        std::swap(spec.minLines, spec.maxLines);
}

// The named form wins even when its value is empty. Positional arguments after the first are
// ignored, so a format containing a comma has to be quoted or have the comma escaped.
QString formatArgument(QStringView argText) {
    const auto args = FieldSpecParser::parseArgumentList(argText);
    if (auto v = named(args, u"format"))
        return T::trimmed(*v);
    if (auto v = positional(args, 0))
        return T::trimmed(*v);
    return {};
}

void applyMultiselectSpec(FieldSpecParser::TemplateFieldSpec& spec, QStringView argText) {
    // Passing true expands newline escapes in the values, so that separators and affixes can
    // contain line breaks.
    const auto args = FieldSpecParser::parseArgumentList(argText, true);
    // A positional separator counts only when it is the sole positional argument; with two or more
    // and no "sep", the separator stays unset.
    if (auto sep = named(args, u"sep"))
        spec.separator = *sep;
    else if (args.positional.size() == 1)
        spec.separator = args.positional.first();
    else if (args.isEmpty() && !T::trimmedView(argText).isEmpty())
        // multiselect(, ): only commas and spaces, taken as the separator itself.
        spec.separator = FieldSpecParser::argumentValue(argText, true);
    // These two stay optional, so that "not given" can be told from "given as empty". For the
    // three texts below, both cases end up as an empty string.
    spec.lastSeparator = named(args, u"last");
    spec.pairSeparator = named(args, u"pair");
    spec.emptyText = named(args, u"empty").value_or(QString());
    spec.itemPrefix = named(args, u"prefix").value_or(QString());
    spec.itemSuffix = named(args, u"suffix").value_or(QString());
}

} // namespace

// Parentheses are counted so that a "::" within type arguments does not end the spec. In
// "Size|number(1, 2)::5" the result is 17, the first colon after the closing parenthesis.
std::optional<qsizetype> FieldSpecParser::indexOfDefaultSeparator(QStringView inner) {
    TemplateScanner scanner;
    qsizetype depth = 0;
    // Stops one short of the end because the colon test looks at the next character; a last lone
    // character can't start a "::" anyway.
    for (qsizetype i = 0; i + 1 < inner.size(); ++i) {
        const QChar c = inner[i];
        if (!scanner.outsideQuotes(inner, i))
            continue;
        if (c == u'"') {
            scanner.openQuote(c);
        } else if (c == u'\'') {
            // At depth 0 labels are free prose, so an apostrophe has to pass the stricter
            // opensQuote test there. Inside parentheses any apostrophe that is not within a word
            // opens a quote.
            if (!T::isInWordApostrophe(inner, i) && (depth > 0 || T::opensQuote(inner, i)))
                scanner.openQuote(c);
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // A stray ")" leaves the depth at 0. If it went negative, no later "::" would be found
            // at depth 0.
            if (depth > 0)
                --depth;
        } else if (c == u':' && depth == 0 && inner[i + 1] == u':') {
            // The leftmost pair wins: for "a:::b" the result is 1, and the caller's default is
            // then ":b".
            return i;
        }
    }
    return std::nullopt;
}

// Knows escapes but not quotes: a "|" between quotation marks still separates, and only a
// backslash keeps it as text.
std::optional<qsizetype> FieldSpecParser::indexOfUnescapedPipe(QStringView spec) {
    TemplateScanner scanner;
    for (qsizetype i = 0; i < spec.size(); ++i) {
        if (scanner.isUnescaped(spec[i], u'|'))
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> FieldSpecParser::indexOfTypeColon(QStringView typePart) {
    // Captured by reference, as the depth has to last from one callback to the next. It keeps the
    // colon in time(HH:mm) from being taken for the start of the options, while "dropdown: a|b"
    // gives 8.
    qsizetype depth = 0;
    return scanOutsideQuotes(typePart, [&depth](qsizetype, QChar c) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth > 0)
                --depth;
        } else if (c == u':' && depth == 0) {
            return true;
        }
        return false;
    });
}

// Returns raw pieces, with their spaces, backslashes and empty items: "a||b" gives "a", "" and
// "b". Trimming, unescaping and dropping empties is left to parseFieldSpec.
QStringList FieldSpecParser::splitOptions(QStringView optionsText) {
    QStringList items;
    if (optionsText.isEmpty())
        return items;
    qsizetype start = 0;
    TemplateScanner scanner;
    for (qsizetype i = 0; i < optionsText.size(); ++i) {
        if (scanner.isUnescaped(optionsText[i], u'|')) {
            items.append(optionsText.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    items.append(optionsText.mid(start).toString());
    return items;
}

// Callers must test the optional and not the view: a bare keyword gives an empty view that still
// counts as a match. The result points into head, so the text behind it must outlive it.
std::optional<QStringView> FieldSpecParser::matchTypeCall(QStringView head, QStringView keyword) {
    const QStringView h = T::trimmedView(head);
    if (!asciiStartsWithLower(h, keyword))
        return std::nullopt;
    qsizetype i = keyword.size();
    while (i < h.size() && h[i] == u' ')
        ++i;
    if (i == h.size())
        return QStringView();
    // Rejects longer words that merely begin with the keyword: "datetime" tested against "date"
    // stops here at the "t".
    if (h[i] != u'(')
        return std::nullopt;
    TemplateScanner scanner;
    for (qsizetype j = i + 1; j < h.size(); ++j) {
        // The first unescaped ")" ends the arguments, whether or not it stands in quotes or after
        // an inner "(". One that belongs to an argument needs a backslash.
        if (scanner.isUnescaped(h[j], u')')) {
            // Only spaces may follow the call, so "number(1) x" is not a number type.
            if (!T::trimmedView(h.mid(j + 1)).isEmpty())
                return std::nullopt;
            return h.mid(i + 1, j - i - 1);
        }
    }
    return std::nullopt;
}

// Gives one piece more than there are separating commas, so even an empty text gives one empty
// piece. The pieces are views into the text and are valid only as long as it is.
QList<QStringView> FieldSpecParser::splitArguments(QStringView text) {
    QList<QStringView> pieces;
    qsizetype start = 0;
    scanOutsideQuotes(text, [&](qsizetype i, QChar c) {
        if (c == u',') {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
        // Never asks to stop, so the scan visits the whole text and its result can be ignored.
        return false;
    });
    pieces.append(text.mid(start));
    return pieces;
}

// Finds the first such sign only; any further "=" stays part of the value, so last=a=b has the
// value "a=b".
std::optional<qsizetype> FieldSpecParser::indexOfUnquotedEquals(QStringView text) {
    return scanOutsideQuotes(text, [](qsizetype, QChar c) { return c == u'='; });
}

QString FieldSpecParser::argumentValue(QStringView value, bool expandNewlines) {
    const QStringView w = T::trimmedView(value);
    QString result;
    // The size check keeps a lone quotation mark from serving as both opening and closing mark.
    if (w.size() >= 2 && T::isQuote(w.front()) && w.back() == w.front())
        result = T::unescapeTemplateText(w.mid(1, w.size() - 2));
    else
        result = T::unescapeTemplateText(value);
    return expandNewlines ? T::expandNewlineEscapes(result) : result;
}

// Order matters only among positional arguments. Nothing is reported for odd input: each piece
// that is not blank ends up as either a positional or a named value.
FieldSpecParser::ArgumentList FieldSpecParser::parseArgumentList(QStringView argumentText,
                                                                 bool expandNewlines) {
    ArgumentList args;
    if (T::trimmedView(argumentText).isEmpty())
        return args;
    for (const QStringView piece : splitArguments(argumentText)) {
        const QStringView t = T::trimmedView(piece);
        // Blank pieces hold no slot: in number(, 10) the 10 is positional argument 0 and is read
        // as the minimum.
        if (t.isEmpty())
            continue;
        const auto e = indexOfUnquotedEquals(t);
        // With no name before the "=", the piece is a positional value and keeps the sign. The
        // untrimmed piece is passed on, so multiselect( - ) keeps the spaces around its dash.
        if (!e || *e == 0) {
            args.positional.append(argumentValue(piece, expandNewlines));
            continue;
        }
        const QString key = T::unescapeTemplateText(T::trimmed(t.left(*e)).toLower());
        // The value is trimmed here, so outer spaces of a named argument survive only inside
        // quotes: sep=" - ". A repeated name replaces the earlier value.
        args.named.insert(key, argumentValue(T::trimmedView(t.mid(*e + 1)), expandNewlines));
    }
    return args;
}

// Reads "label|type: options" or "!type: options". Whatever can't be understood leaves the
// defaults of TemplateFieldSpec in place, which means a plain Text field, so there is no failure
// result.
FieldSpecParser::TemplateFieldSpec FieldSpecParser::parseFieldSpec(QStringView spec) {
    TemplateFieldSpec result;
    QStringView typePart;
    if (spec.startsWith(u'!')) {
        // After "!" the whole rest is the type part: a "|" there separates no label.
        typePart = T::trimmedView(spec.mid(1));
    } else {
        const auto q = indexOfUnescapedPipe(spec);
        if (!q) {
            result.label = T::unescapeTemplateText(spec);
            return result;
        }
        result.label = T::unescapeTemplateText(T::trimmedView(spec.left(*q)));
        typePart = T::trimmedView(spec.mid(*q + 1));
    }
    if (typePart.isEmpty())
        return result;

    // Without a type colon the whole part is the head and the options are empty.
    const auto k = indexOfTypeColon(typePart);
    const QStringView head = T::trimmedView(k ? typePart.left(*k) : typePart);
    const QStringView optionsText = k ? typePart.mid(*k + 1) : QStringView();

    // Trims before unescaping, so the backslashes still guard their characters during the trim.
    // Options that come out empty are dropped: "a| |b" gives two.
    auto options = [&] {
        QStringList list;
        for (const QString& item : splitOptions(optionsText)) {
            QString option = T::unescapeTemplateText(T::trimmedView(item));
            if (!option.isEmpty())
                list.append(option);
        }
        return list;
    };
    // A choice field with nothing to choose from becomes a Text field.
    auto choice = [&](TemplateFieldType type) {
        result.options = options();
        result.type = result.options.isEmpty() ? TemplateFieldType::Text : type;
        if (result.type == TemplateFieldType::Text)
            result.options.clear();
    };

    // Unlike the types that go through choice, a multi-select keeps its type when it has no
    // options.
    if (const auto args = matchTypeCall(head, u"multiselect")) {
        result.type = TemplateFieldType::Multiselect;
        result.options = options();
        applyMultiselectSpec(result, *args);
        return result;
    }
    if (const auto args = matchTypeCall(head, u"textarea")) {
        applyTextareaSpec(result, *args);
        return result;
    }
    static const std::pair<const char16_t*, TemplateFieldType> numberForms[] = {
        {u"number", TemplateFieldType::Number},
        {u"slider", TemplateFieldType::Slider},
        {u"stepper", TemplateFieldType::Stepper},
    };
    for (const auto& [keyword, type] : numberForms) {
        if (const auto args = matchTypeCall(head, keyword)) {
            result.type = type;
            applyNumberSpec(result, *args);
            return result;
        }
    }
    if (const auto args = matchTypeCall(head, u"color")) {
        result.type = TemplateFieldType::Color;
        result.colorFormat = ColorValues::parseColorFormat(formatArgument(*args));
        return result;
    }
    // The order of these entries does not matter, because matchTypeCall refuses a keyword followed
    // by more letters.
    static const std::pair<const char16_t*, TemplateFieldType> dateForms[] = {
        {u"datetime", TemplateFieldType::Datetime},
        {u"date", TemplateFieldType::Date},
        {u"time", TemplateFieldType::Time},
    };
    for (const auto& [keyword, type] : dateForms) {
        if (const auto args = matchTypeCall(head, keyword)) {
            result.type = type;
            result.dateTimeFormat = formatArgument(*args);
            return result;
        }
    }

    // The remaining types take no arguments and must match the whole head: "dropdown(x)" equals
    // none of them and stays Text.
    const QString keyword = head.toString().toLower();
    if (keyword == u"dropdown")
        choice(TemplateFieldType::Dropdown);
    else if (keyword == u"radio" || keyword == u"radiobox" || keyword == u"radiogroup")
        choice(TemplateFieldType::Radio);
    else if (keyword == u"select")
        choice(TemplateFieldType::Select);
    else if (keyword == u"cycler")
        choice(TemplateFieldType::Cycler);
    else if (keyword == u"check" || keyword == u"checkbox")
        result.type = TemplateFieldType::Checkbox;
    else if (keyword == u"switch" || keyword == u"switchbox")
        result.type = TemplateFieldType::Switchbox;
    else if (keyword == u"toggle")
        result.type = TemplateFieldType::Toggle;
    return result;
}

FieldSpecParser::TemplateFieldBody FieldSpecParser::parseFieldBody(QStringView inner,
                                                                   DateTimeFormats& formats) {
    // Cuts at the first "::", so any later one belongs to the default.
    const auto d = indexOfDefaultSeparator(inner);
    const QStringView specPart = T::trimmedView(d ? inner.left(*d) : inner);
    const QStringView defaultPart = d ? T::trimmedView(inner.mid(*d + 2)) : QStringView();

    TemplateFieldBody body;
    // The spec has to be read before the default, since the type and its settings decide how the
    // default text is interpreted.
    body.spec = parseFieldSpec(specPart);
    const TemplateFieldSpec& spec = body.spec;
    // A multi-select default keeps its backslashes for the item reading.
    const QString part = spec.type == TemplateFieldType::Multiselect ? defaultPart.toString()
                                                                     : T::unescapeTemplateText(defaultPart);
    const TemplateFieldType type = spec.type;
    if (isChoiceType(type)) {
        body.defaultValue = ChoiceValues::resolveChoiceValue(spec.options, part);
    } else if (isBooleanType(type)) {
        // A missing or unrecognised word counts as "false", so a boolean field always has a value.
        body.defaultValue = ChoiceValues::parseBoolWord(part).value_or(QStringLiteral("false"));
    } else if (isNumberType(type)) {
        body.defaultValue =
            NumberValues::formatNumberValue(part, spec.min, spec.max, spec.step, spec.precision);
        // When formatting yields nothing, the field starts at its minimum, printed with the same
        // precision and step, or at "0" if it has none.
        if (body.defaultValue.isEmpty())
            body.defaultValue = spec.min ? NumberValues::printNumber(spec.precision, spec.step, *spec.min)
                                         : QStringLiteral("0");
    } else if (type == TemplateFieldType::Color) {
        body.defaultValue = ColorValues::formatColorValue(part, spec.colorFormat);
    } else if (isDateType(type)) {
        body.defaultValue = formats.formatDateTimeValue(dateTimeKindOf(type), spec.dateTimeFormat, part);
    } else {
        // Remaining types, Text and textarea among them, take the default as it was prepared
        // above, without any check.
        body.defaultValue = part;
    }
    return body;
}

} // namespace lw
