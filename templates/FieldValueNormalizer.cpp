// SPDX-License-Identifier: MIT
#include "templates/FieldValueNormalizer.h"

#include "templates/ChoiceValues.h"
#include "templates/ColorValues.h"
#include "templates/DateTimeFormats.h"
#include "templates/NumberValues.h"

namespace lw {

// Turns a field's raw text into the canonical text of its kind and remembers the last result per
// field. normalizeFieldValue takes one branch by type; the boolean, number, color and date
// branches try the raw text first and then the field's default, while a type without a branch gets
// its raw text back unchanged. currentFieldValue puts m_cache in front of it and stores fresh
// results through storeCached, which callers can also use to seed a pair.
QString FieldValueNormalizer::normalizeFieldValue(const TemplateField& field, const QString& raw) {
    const TemplateFieldType type = field.type;
    if (isChoiceType(type)) {
        if (field.options.isEmpty())
            return {};
        // Only a default may name an option by number: a raw "#2" is no option.
        if (field.optionIndex().contains(raw))
            return raw;
        return ChoiceValues::resolveChoiceValue(field.options, field.defaultValue, &field.optionIndex());
    }
    if (type == TemplateFieldType::Multiselect)
        return ChoiceValues::joinMultiValue(raw, field.options, field.separator, &field.optionIndex());
    if (isBooleanType(type)) {
        if (auto word = ChoiceValues::parseBoolWord(raw))
            return *word;
        if (auto word = ChoiceValues::parseBoolWord(field.defaultValue))
            return *word;
        return QStringLiteral("false");
    }
    if (isNumberType(type)) {
        QString value =
            NumberValues::formatNumberValue(raw, field.min, field.max, field.step, field.precision);
        if (value.isEmpty() && !field.defaultValue.isEmpty())
            value = NumberValues::formatNumberValue(field.defaultValue, field.min, field.max, field.step,
                                                    field.precision);
        // Neither the raw text nor the default gave a number, so the minimum stands in, printed
        // under the field's own rules: a minimum of 2.5 with precision 2 gives "2.50".
        if (value.isEmpty())
            value = field.min ? NumberValues::printNumber(field.precision, field.step, *field.min)
                              : QStringLiteral("0");
        return value;
    }
    if (type == TemplateFieldType::Color) {
        QString value = ColorValues::formatColorValue(raw, field.colorFormat);
        return value.isEmpty() ? ColorValues::formatColorValue(field.defaultValue, field.colorFormat) : value;
    }
    if (isDateType(type)) {
        const TemplateDateTimeKind kind = dateTimeKindOf(type);
        QString value = m_formats.formatDateTimeValue(kind, field.dateTimeFormat, raw);
        return value.isEmpty() ? m_formats.formatDateTimeValue(kind, field.dateTimeFormat, field.defaultValue)
                               : value;
    }
    return raw;
}

QString FieldValueNormalizer::currentFieldValue(const TemplateFieldPtr& field,
                                                const std::optional<QString>& raw) {
    const QString text = raw ? *raw : (field->controller ? field->controller->text() : field->defaultValue);
    // The key is a bare address, which a new field may reuse after the old one is destroyed. The
    // owner check catches that: an expired weak_ptr locks to null, which never equals the live
    // field. Changed raw text also misses.
    const auto it = m_cache.find(field.get());
    if (it != m_cache.end() && it->second.owner.lock() == field && it->second.rawText == text)
        return it->second.normalisedText;
    QString normalised = normalizeFieldValue(*field, text);
    storeCached(field, text, normalised);
    return normalised;
}

void FieldValueNormalizer::storeCached(const TemplateFieldPtr& field, const QString& raw,
                                       const QString& normalised) {
    // Replaces the field's earlier pair, so one pair per field is kept. The weak owner does not
    // keep the field alive, and its entry stays until clear().
    m_cache[field.get()] = CachedFieldValue{field, raw, normalised};
}

} // namespace lw
