// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace lw {

// Kind of input a template field asks for. The leading underscore of the printed names is kept
// for log and debug output only; no stored form carries these values.
enum class TemplateFieldType {
    Text,
    Dropdown,
    Radio,
    Select,
    Cycler,
    Multiselect,
    Checkbox,
    Switchbox,
    Toggle,
    Number,
    Slider,
    Stepper,
    Color,
    Date,
    Time,
    Datetime,
};

// Output form of a colour field.
enum class TemplateColorFormat { Auto, Hex, Hexa, Rgb, Argb, Rgba };

// Picker mode of a date or time input.
enum class TemplateDateTimeKind { Date, Time, Datetime };

[[nodiscard]] constexpr bool isChoiceType(TemplateFieldType t) {
    return t == TemplateFieldType::Dropdown || t == TemplateFieldType::Radio ||
           t == TemplateFieldType::Select || t == TemplateFieldType::Cycler;
}

[[nodiscard]] constexpr bool isBooleanType(TemplateFieldType t) {
    return t == TemplateFieldType::Checkbox || t == TemplateFieldType::Switchbox ||
           t == TemplateFieldType::Toggle;
}

[[nodiscard]] constexpr bool isNumberType(TemplateFieldType t) {
    return t == TemplateFieldType::Number || t == TemplateFieldType::Slider ||
           t == TemplateFieldType::Stepper;
}

[[nodiscard]] constexpr bool isDateType(TemplateFieldType t) {
    return t == TemplateFieldType::Date || t == TemplateFieldType::Time || t == TemplateFieldType::Datetime;
}

// The picker mode of a date type; Date for every other type.
[[nodiscard]] constexpr TemplateDateTimeKind dateTimeKindOf(TemplateFieldType t) {
    return t == TemplateFieldType::Time       ? TemplateDateTimeKind::Time
           : t == TemplateFieldType::Datetime ? TemplateDateTimeKind::Datetime
                                              : TemplateDateTimeKind::Date;
}

// "_TemplateFieldType.text" and the like, for logs and test output.
[[nodiscard]] QString printedName(TemplateFieldType type);
[[nodiscard]] QString printedName(TemplateColorFormat format);
[[nodiscard]] QString printedName(TemplateDateTimeKind kind);

} // namespace lw
