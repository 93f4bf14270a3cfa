// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateSegment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

class FieldValueNormalizer;

// Builds the final prompt text from a parsed template and the fields' current raw values.
class PromptComposer {
  public:
    PromptComposer() = delete;

    struct Result {
        // None when a required field is missing.
        std::optional<QString> text;
        // The required fields without a value, in template order (the page marks them).
        QList<TemplateFieldPtr> missingFields;
    };

    [[nodiscard]] static Result composePromptText(const TemplateSegments& segments,
                                                  FieldValueNormalizer& values);
    // Whether the field counts as filled for the required check (the controller's text when no raw text).
    [[nodiscard]] static bool fieldHasValue(const TemplateFieldPtr& field, FieldValueNormalizer& values,
                                            const std::optional<QString>& raw = std::nullopt);
    // What the field writes into the composed text; none when it writes nothing.
    [[nodiscard]] static std::optional<QString> fieldOutput(const TemplateFieldPtr& field,
                                                            FieldValueNormalizer& values);
    [[nodiscard]] static QString joinSelectedOptions(const QStringList& items, const QString& emptyText,
                                                     const QString& prefix, const QString& suffix,
                                                     const QString& last, const QString& pair,
                                                     const QString& separator);
    // One line break (CR LF, LF or CR) less at the start or at the end.
    [[nodiscard]] static QString stripLeadingNewline(const QString& text);
    [[nodiscard]] static QString stripTrailingNewline(const QString& text);
};

} // namespace lw
