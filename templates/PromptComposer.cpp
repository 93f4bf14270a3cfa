// SPDX-License-Identifier: MIT
#include "templates/PromptComposer.h"

#include "templates/ChoiceValues.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/TemplateText.h"

namespace lw {

namespace {

// Composes the final prompt in two passes over the segments. composePromptText first checks the
// required fields with fieldHasValue and, if one is missing, returns just the list of missing
// fields. Otherwise it joins the literals with what fieldOutput gives for each field, taking
// normalised values from the shared FieldValueNormalizer, whose cache fills on the way. A
// standalone optional field that writes nothing can take a line break with it.
QString rawText(const TemplateField& field) {
    return field.controller ? field.controller->text() : field.defaultValue;
}

} // namespace

bool PromptComposer::fieldHasValue(const TemplateFieldPtr& field, FieldValueNormalizer& values,
                                   const std::optional<QString>& raw) {
    // An empty multiselect is a valid answer, for which fieldOutput has emptyText. A default is
    // enough as well, even when the user has cleared the text.
    if (field->type == TemplateFieldType::Multiselect || !field->defaultValue.isEmpty())
        return true;
    const QString text = raw ? *raw : rawText(*field);
    if (text.isEmpty())
        return false;
    // Typed text may not be a readable color or date. The default is empty at this point, so an
    // empty normalised value means that the text itself was not understood.
    if (field->type == TemplateFieldType::Color || isDateType(field->type))
        return !values.currentFieldValue(field, text).isEmpty();
    return true;
}

QString PromptComposer::joinSelectedOptions(const QStringList& items, const QString& emptyText,
                                            const QString& prefix, const QString& suffix, const QString& last,
                                            const QString& pair, const QString& separator) {
    if (items.isEmpty())
        return emptyText;
    QStringList wrapped;
    wrapped.reserve(items.size());
    for (const QString& item : items)
        wrapped.append(prefix + item + suffix);
    if (wrapped.size() == 1)
        return wrapped.first();
    // Two items use pair alone. With separator ", ", last ", and " and pair " and ", two items
    // give "A and B" and three give "A, B, and C".
    if (wrapped.size() == 2)
        return wrapped[0] + pair + wrapped[1];
    const QString last_ = wrapped.takeLast();
    return wrapped.join(separator) + last + last_;
}

std::optional<QString> PromptComposer::fieldOutput(const TemplateFieldPtr& field,
                                                   FieldValueNormalizer& values) {
    const TemplateField& f = *field;
    if (f.type == TemplateFieldType::Multiselect) {
        // Works from the raw text because the options are needed one by one, to be wrapped and
        // joined with the field's own separators.
        const QStringList items =
            ChoiceValues::selectedOptions(rawText(f), f.options, &f.optionIndex(), f.separator);
        // The separators fall back in a chain, pair to last to separator, so with only ", " set
        // two items give "A, B".
        const QString last = f.lastSeparator.value_or(f.separator);
        const QString pair = f.pairSeparator.value_or(last);
        QString text =
            joinSelectedOptions(items, f.emptyText, f.itemPrefix, f.itemSuffix, last, pair, f.separator);
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    const QString value = values.currentFieldValue(field);
    if (isBooleanType(f.type)) {
        const bool on = value == u"true";
        // A labelled boolean writes its label when on and nothing when off; the word "false"
        // appears only for an unlabelled, required field.
        if (!f.label.isEmpty())
            return on ? std::optional<QString>(f.label) : std::nullopt;
        if (f.optional)
            return on ? std::optional<QString>(QStringLiteral("true")) : std::nullopt;
        return value;
    }
    if (f.type == TemplateFieldType::Radio || f.type == TemplateFieldType::Select ||
        f.type == TemplateFieldType::Cycler) {
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    if (!value.isEmpty())
        return value;
    if (f.optional)
        return std::nullopt;
    // A required text field that was cleared but has a default passes fieldHasValue and gets that
    // default here. Label and token are the last resorts.
    if (!f.defaultValue.isEmpty())
        return f.defaultValue;
    if (!f.label.isEmpty())
        return f.label;
    return f.token;
}

PromptComposer::Result PromptComposer::composePromptText(const TemplateSegments& segments,
                                                         FieldValueNormalizer& values) {
    Result result;
    for (const TemplateSegment& segment : segments) {
        if (segment.isField() && !segment.fieldPtr()->optional && !fieldHasValue(segment.fieldPtr(), values))
            result.missingFields.append(segment.fieldPtr());
    }
    if (!result.missingFields.isEmpty())
        return result;

    QString buffer;
    bool stripNext = false;
    for (const TemplateSegment& segment : segments) {
        if (!segment.isField()) {
            const QString text = stripNext ? stripLeadingNewline(segment.text()) : segment.text();
            buffer += text;
            stripNext = false;
            continue;
        }
        const TemplateFieldPtr& field = segment.fieldPtr();
        const auto output = fieldOutput(field, values);
        if (output && !output->isEmpty()) {
            buffer += *output;
            stripNext = false;
        } else if (field->optional && field->standalone) {
            // The line break after the field goes with the next literal, so the line disappears.
            stripNext = !buffer.isEmpty() && TemplateText::isLineBreak(buffer.back());
        }
    }
    // No literal followed the empty field, so the break before it goes instead: "A" and a line
    // break, then the field, ends as "A".
    result.text = stripNext ? stripTrailingNewline(buffer) : buffer;
    return result;
}

QString PromptComposer::stripLeadingNewline(const QString& text) {
    // CR LF counts as one break and goes as a pair, while of two LFs only the first goes.
    if (text.startsWith(u'\r'))
        return text.mid(text.size() > 1 && text[1] == u'\n' ? 2 : 1);
    if (text.startsWith(u'\n'))
        return text.mid(1);
    return text;
}

QString PromptComposer::stripTrailingNewline(const QString& text) {
    // The size test keeps a lone LF from being indexed before its start.
    if (text.endsWith(u'\n'))
        return text.left(text.size() - (text.size() > 1 && text[text.size() - 2] == u'\r' ? 2 : 1));
    if (text.endsWith(u'\r'))
        return text.left(text.size() - 1);
    return text;
}

} // namespace lw
