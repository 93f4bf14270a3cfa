// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lw {

class DateTimeFormats;

// Reads the inside of one field (after its prefixes): label, type with arguments, options, default.
class FieldSpecParser {
  public:
    FieldSpecParser() = delete;

    struct ArgumentList {
        QStringList positional;
        QHash<QString, QString> named;
        [[nodiscard]] bool isEmpty() const { return positional.isEmpty() && named.isEmpty(); }
    };

    // Label, type and the type's settings, before the default is read.
    struct TemplateFieldSpec {
        QString label;
        TemplateFieldType type = TemplateFieldType::Text;
        QString dateTimeFormat;
        TemplateColorFormat colorFormat = TemplateColorFormat::Auto;
        bool multiline = false;
        std::optional<QString> separator;
        std::optional<QString> lastSeparator;
        std::optional<QString> pairSeparator;
        QString emptyText;
        QString itemPrefix;
        QString itemSuffix;
        QStringList options;
        std::optional<double> min;
        std::optional<double> max;
        std::optional<double> step;
        std::optional<int> precision;
        std::optional<int> minLines;
        std::optional<int> maxLines;
    };

    struct TemplateFieldBody {
        TemplateFieldSpec spec;
        QString defaultValue;
    };

    [[nodiscard]] static TemplateFieldBody parseFieldBody(QStringView inner, DateTimeFormats& formats);
    [[nodiscard]] static TemplateFieldSpec parseFieldSpec(QStringView spec);

    // Position of the first "::" outside quoted runs at parenthesis depth 0.
    [[nodiscard]] static std::optional<qsizetype> indexOfDefaultSeparator(QStringView inner);
    [[nodiscard]] static std::optional<qsizetype> indexOfUnescapedPipe(QStringView spec);
    [[nodiscard]] static std::optional<qsizetype> indexOfTypeColon(QStringView typePart);
    [[nodiscard]] static QStringList splitOptions(QStringView optionsText);
    // The argument text of "keyword" or "keyword(...)"; none when the head is something else.
    [[nodiscard]] static std::optional<QStringView> matchTypeCall(QStringView head, QStringView keyword);
    [[nodiscard]] static ArgumentList parseArgumentList(QStringView argumentText,
                                                        bool expandNewlines = false);
    [[nodiscard]] static QList<QStringView> splitArguments(QStringView text);
    [[nodiscard]] static std::optional<qsizetype> indexOfUnquotedEquals(QStringView text);
    [[nodiscard]] static QString argumentValue(QStringView value, bool expandNewlines = false);
};

} // namespace lw
