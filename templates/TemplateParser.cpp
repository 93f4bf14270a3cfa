// SPDX-License-Identifier: MIT
#include "templates/TemplateParser.h"

#include "templates/ChoiceValues.h"
#include "templates/DateTimeFormats.h"
#include "templates/FieldEnds.h"
#include "templates/FieldSpecParser.h"
#include "templates/TemplateScanner.h"
#include "templates/TemplateText.h"

namespace lw {

namespace {

using T = TemplateText;

// Cuts a template text into literal runs and fields in one walk from left to right.
// parseTemplate() takes the next unescaped "[" from findFieldStart(), looks up its closing
// bracket, has the text between them read as a field spec and builds a field with its controller
// from the result. Two positions drive the walk: p is where the next search starts, s is where the
// literal text not yet appended starts. Text that forms no field moves p alone and so joins a
// later literal run.
void appendLiteral(TemplateSegments& segments, QStringView literal) {
    QString text = T::unescapeBrackets(literal);
    if (!text.isEmpty())
        segments.append(TemplateSegment::literal(std::move(text)));
}

} // namespace

std::optional<qsizetype> TemplateParser::findFieldStart(QStringView text, qsizetype from) {
    // The start may lie right behind a backslash: in "\[a]" a search from position 1 still sees
    // the bracket as escaped and finds nothing.
    TemplateScanner scanner = TemplateScanner::startingAt(text, from);
    for (qsizetype i = from; i < text.size(); ++i) {
        if (scanner.isUnescaped(text[i], u'['))
            return i;
    }
    return std::nullopt;
}

std::optional<TemplateParser::FieldEnd> TemplateParser::findFieldEnd(QStringView text, qsizetype open) {
    TemplateScanner scanner;
    qsizetype depth = 0;
    // Counts the open brackets, the one at open included. In "[a [b] c]" the inner "]" takes it
    // from 2 back to 1, and the last one, met at 1, is the end.
    qsizetype level = 1;
    bool nested = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!scanner.outsideQuotes(text, i))
            continue;
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // A stray ")" is ignored. A negative depth would make the next "(" count as 0 and
            // leave the quotes of its argument list without effect.
            if (depth > 0)
                --depth;
        } else if (T::isQuote(c)) {
            // Quotes protect brackets only inside an argument list; an apostrophe inside a word
            // ("інтерв'ю") is no quote even there.
            if (depth > 0 && T::isQuoteMark(text, i))
                scanner.openQuote(c);
        } else if (c == u'[') {
            nested = true;
            ++level;
        } else if (c == u']') {
            if (level == 1)
                return FieldEnd{i, nested};
            --level;
        }
    }
    return std::nullopt;
}

TemplateSegments TemplateParser::parseTemplate(const QString& text) {
    DateTimeFormats formats;
    return parseTemplate(text, formats);
}

TemplateSegments TemplateParser::parseTemplate(const QString& text, DateTimeFormats& formats) {
    TemplateSegments segments;
    const QStringView view(text);
    const qsizetype n = view.size();
    qsizetype p = 0;
    qsizetype s = 0;
    // A scan that finds its field's end covers text that no later scan reads again; a scan that
    // finds none reads to the end of the text. After the first of those, the ends of all later
    // openings come from one pass instead, so that many unmatched "[" cost no more than one.
    std::optional<FieldEnds> ends;
    while (p < n) {
        const auto open = findFieldStart(view, p);
        if (!open)
            break;
        const qsizetype o = *open;
        const auto end = ends ? ends->at(o) : findFieldEnd(view, o);
        // Without an end only this one bracket is passed over, so a later "[" can still open a
        // field.
        p = o + 1;
        if (!end) {
            if (!ends)
                ends.emplace(view);
            continue;
        }
        const qsizetype c = end->close;
        // A group with a bracket inside is no field. It becomes literal text together with what
        // stood before it, and the search goes on behind its end, so the inner brackets are not
        // tried as fields.
        if (end->nested) {
            appendLiteral(segments, view.mid(s, c + 1 - s));
            p = s = c + 1;
            continue;
        }
        const QStringView raw = view.mid(o + 1, c - o - 1);
        QStringView inner = T::trimmedView(raw);
        const bool standalone =
            (o == 0 || T::isLineBreak(view[o - 1])) && (c + 1 == n || T::isLineBreak(view[c + 1]));

        bool blockMark = false;
        bool trailing = false;
        bool optional = false;
        // The marks may come in any order and may repeat, each with whitespace after it: "* ?
        // Name" sets blockMark and optional and leaves "Name".
        while (!inner.isEmpty()) {
            const QChar first = inner.front();
            if (first == u'*')
                blockMark = true;
            else if (first == u'>')
                trailing = true;
            else if (first == u'?')
                optional = true;
            else
                break;
            qsizetype k = 1;
            while (k < inner.size() && T::isWhitespace(inner[k]))
                ++k;
            inner = inner.mid(k);
        }

        FieldSpecParser::TemplateFieldBody body = FieldSpecParser::parseFieldBody(inner, formats);
        FieldSpecParser::TemplateFieldSpec& spec = body.spec;

        auto field = std::make_shared<TemplateField>();
        field->token = u'[' + raw.toString() + u']';
        field->label = std::move(spec.label);
        field->type = spec.type;
        // A field alone on its line is a block even without a mark, unless ">" was given; "*" or a
        // multiline spec makes a block in spite of ">".
        field->block = blockMark || spec.multiline || (!trailing && standalone);
        field->standalone = standalone;
        field->trailing = trailing;
        field->optional = optional;
        field->sourceStart = o;
        field->dateTimeFormat =
            isDateType(spec.type)
                ? formats.resolveDateTimeFormat(dateTimeKindOf(spec.type), spec.dateTimeFormat)
                : spec.dateTimeFormat;
        field->colorFormat = spec.colorFormat;
        // The block flag has to be settled by now, because it picks the separator when the spec
        // names none.
        if (spec.type == TemplateFieldType::Multiselect)
            field->separator = spec.separator ? *spec.separator
                               : field->block ? QStringLiteral("\n")
                                              : QStringLiteral(", ");
        field->lastSeparator = std::move(spec.lastSeparator);
        field->pairSeparator = std::move(spec.pairSeparator);
        field->emptyText = std::move(spec.emptyText);
        field->itemPrefix = std::move(spec.itemPrefix);
        field->itemSuffix = std::move(spec.itemSuffix);
        field->options = std::move(spec.options);
        field->min = spec.min;
        field->max = spec.max;
        field->step = spec.step;
        field->precision = spec.precision;
        field->minLines = spec.minLines;
        field->maxLines = spec.maxLines;
        // Needs the separator and the options already in place. For a multiselect this call also
        // builds the kept option index, so the options must not change afterwards.
        field->defaultValue = spec.type == TemplateFieldType::Multiselect
                                  ? ChoiceValues::selectedOptions(body.defaultValue, field->options,
                                                                  &field->optionIndex(), field->separator)
                                        .join(ChoiceValues::unitSeparator)
                                  : std::move(body.defaultValue);
        field->controller = std::make_unique<TemplateFieldController>(field->defaultValue);

        if (s < o)
            appendLiteral(segments, view.mid(s, o - s));
        segments.append(TemplateSegment::field(std::move(field)));
        p = s = c + 1;
    }
    if (s < n)
        segments.append(TemplateSegment::literal(T::unescapeBrackets(view.mid(s))));
    // Only an empty text gets here without segments; it yields one empty literal, so that callers
    // can rely on a first segment.
    if (segments.isEmpty())
        segments.append(TemplateSegment::literal(T::unescapeBrackets(view)));
    return segments;
}

QList<TemplateFieldPtr> TemplateParser::templateFields(const TemplateSegments& segments) {
    QList<TemplateFieldPtr> fields;
    for (const TemplateSegment& segment : segments) {
        if (segment.isField())
            fields.append(segment.fieldPtr());
    }
    return fields;
}

} // namespace lw
