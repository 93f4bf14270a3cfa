// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateSegment.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace lw {

class DateTimeFormats;

// Turns a prompt text into its literal runs and input fields. Parsing never fails: text that does
// not form a field stays literal, and a field whose type does not read becomes a text field.
class TemplateParser {
  public:
    TemplateParser() = delete;

    struct FieldEnd {
        qsizetype close = 0; // position of the closing "]"
        bool nested = false; // the group holds an unescaped inner "["
    };

    // The segments of the text, never empty. Date defaults use (and fill) the page's caches.
    [[nodiscard]] static TemplateSegments parseTemplate(const QString& text, DateTimeFormats& formats);
    // As above with caches of its own, for callers that parse once (validators, tools).
    [[nodiscard]] static TemplateSegments parseTemplate(const QString& text);
    [[nodiscard]] static QList<TemplateFieldPtr> templateFields(const TemplateSegments& segments);

    [[nodiscard]] static std::optional<qsizetype> findFieldStart(QStringView text, qsizetype from);
    [[nodiscard]] static std::optional<FieldEnd> findFieldEnd(QStringView text, qsizetype open);
};

} // namespace lw
