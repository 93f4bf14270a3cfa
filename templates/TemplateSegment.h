// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateField.h"

#include <QList>
#include <QString>

namespace lw {

// One item of a parsed template: a literal run (brackets un-escaped) or a field.
class TemplateSegment {
  public:
    [[nodiscard]] static TemplateSegment literal(QString text) {
        return TemplateSegment(std::move(text), nullptr);
    }
    [[nodiscard]] static TemplateSegment field(TemplateFieldPtr field) {
        return TemplateSegment({}, std::move(field));
    }

    [[nodiscard]] bool isField() const { return m_field != nullptr; }
    // The literal text; empty for a field.
    [[nodiscard]] const QString& text() const { return m_text; }
    // The field; null for a literal run.
    [[nodiscard]] const TemplateFieldPtr& fieldPtr() const { return m_field; }

  private:
    TemplateSegment(QString text, TemplateFieldPtr field)
        : m_text(std::move(text)), m_field(std::move(field)) {}

    QString m_text;
    TemplateFieldPtr m_field;
};

using TemplateSegments = QList<TemplateSegment>;

} // namespace lw
