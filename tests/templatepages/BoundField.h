// SPDX-License-Identifier: MIT
#pragma once

#include "templates/TemplateParser.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace lw::test {

// The control model of a template's first field, with the reports it sent. `raw`, when
// given, is in the field before the control starts, as remembered inputs leave it; `prepare`
// runs on the model before it binds (a fixed clock, say).
template <typename Model> struct BoundField {
    TemplateSegments segments;
    TemplateFieldPtr field;
    Model model;
    QStringList reports;

    explicit BoundField(const QString& templateText, const std::optional<QString>& raw = std::nullopt,
                        const std::function<void(Model&)>& prepare = {})
        : segments(TemplateParser::parseTemplate(templateText)) {
        const QList<TemplateFieldPtr> fields = TemplateParser::templateFields(segments);
        if (fields.isEmpty())
            qFatal("no field in %s", qPrintable(templateText));
        field = fields.first();
        if (raw)
            field->controller->setTextCursorAtEnd(*raw);
        if (prepare)
            prepare(model);
        model.attach(field, [this](const QString& text) { reports.append(text); });
    }

    [[nodiscard]] QString raw() const { return field->controller->text(); }
};

} // namespace lw::test
