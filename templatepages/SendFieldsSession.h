// SPDX-License-Identifier: MIT
#pragma once

#include "templates/DateTimeFormats.h"
#include "templates/FieldValueNormalizer.h"
#include "templates/TemplateSegment.h"

#include <QObject>
#include <QVariantList>

#include <optional>

namespace lw {

class RememberedInputs;

// The fields of the prompt the send page shows: its parsed body with the layout rows the
// view lays out, the fields' texts, the fields marked as missing, and the composed text.
// A user's change of a field schedules the save of the remembered inputs.
class SendFieldsSession : public QObject {
    Q_OBJECT

  public:
    explicit SendFieldsSession(RememberedInputs& remembered, QObject* parent = nullptr);
    ~SendFieldsSession() override;

    [[nodiscard]] const TemplateSegments& segments() const { return m_segments; }
    [[nodiscard]] const QList<TemplateFieldPtr>& fields() const { return m_fields; }
    [[nodiscard]] QVariantList layoutRows() const { return m_layoutRows; }
    // One {index, type, block} per field, what the view needs to pick a field's control.
    [[nodiscard]] QVariantList fieldDescriptors() const;
    [[nodiscard]] int generation() const { return m_generation; }
    [[nodiscard]] QVariantList missingFieldList() const;
    [[nodiscard]] FieldValueNormalizer& values() { return m_values; }

    [[nodiscard]] TemplateSegments parse(const QString& text);
    // `segments` become the body, no field marked; the body it had is returned, its fields
    // still holding their inputs.
    TemplateSegments show(TemplateSegments segments);

    [[nodiscard]] QString fieldText(int index) const;
    void setFieldText(int index, const QString& text);
    void fieldChanged(int index, const QString& text);
    void setMissing(QList<TemplateFieldPtr> missing);
    // The composed text; none when a required field is empty (those fields are marked).
    [[nodiscard]] std::optional<QString> compose();

  Q_SIGNALS:
    void bodyChanged();
    void missingFieldsChanged();
    // The last marked field got its value.
    void allFilled();

  private:
    RememberedInputs& m_remembered;
    DateTimeFormats m_formats;
    FieldValueNormalizer m_values{m_formats};
    TemplateSegments m_segments;
    QList<TemplateFieldPtr> m_fields;
    QVariantList m_layoutRows;
    int m_generation = 0;
    QList<TemplateFieldPtr> m_missing;
};

} // namespace lw
