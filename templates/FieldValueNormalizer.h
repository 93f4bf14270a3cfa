// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateField.h"

#include <QString>

#include <optional>
#include <unordered_map>

namespace lw {

class DateTimeFormats;

// Canonical values of template fields, with the per-field cache of the last normalised raw text.
// One instance belongs to the page that shows a parse; clear() it when another parse is shown.
class FieldValueNormalizer {
  public:
    explicit FieldValueNormalizer(DateTimeFormats& formats) : m_formats(formats) {}
    FieldValueNormalizer(const FieldValueNormalizer&) = delete;
    FieldValueNormalizer& operator=(const FieldValueNormalizer&) = delete;

    // The raw text in the canonical form of the field's kind, falling back to the default.
    [[nodiscard]] QString normalizeFieldValue(const TemplateField& field, const QString& raw);
    // normalizeFieldValue of the raw text (the controller's text when none), cached per field.
    [[nodiscard]] QString currentFieldValue(const TemplateFieldPtr& field,
                                            const std::optional<QString>& raw = std::nullopt);
    // Records a known pair, as restoring remembered inputs does.
    void storeCached(const TemplateFieldPtr& field, const QString& raw, const QString& normalised);
    void clear() { m_cache.clear(); }

    [[nodiscard]] DateTimeFormats& dateTimeFormats() { return m_formats; }

  private:
    struct CachedFieldValue {
        std::weak_ptr<TemplateField> owner;
        QString rawText;
        QString normalisedText;
    };

    DateTimeFormats& m_formats;
    std::unordered_map<const TemplateField*, CachedFieldValue> m_cache;
};

} // namespace lw
