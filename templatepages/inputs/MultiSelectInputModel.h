// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/FieldInputModel.h"

namespace lw {

// The filter chips of a multi-select field. The raw value is the selected options joined
// with U+001F: a value from outside keeps its own order until the first tap, after which the
// selection follows the option order.
class MultiSelectInputModel : public lw::FieldInputModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QStringList selected READ selected NOTIFY selectedChanged)

  public:
    explicit MultiSelectInputModel(QObject* parent = nullptr);

    [[nodiscard]] QStringList selected() const { return m_selected; }
    [[nodiscard]] bool isSelected(const QString& option) const { return m_selected.contains(option); }

    // A chip tap: selects the option when it was not selected, else deselects it.
    Q_INVOKABLE void toggleOption(const QString& option);
    void toggleMultiOption(const QString& option, bool select);

  Q_SIGNALS:
    void selectedChanged();

  protected:
    [[nodiscard]] bool handles(TemplateFieldType type) const override {
        return type == TemplateFieldType::Multiselect;
    }
    void start() override;

  private:
    void setSelected(QStringList selected);
    void writeSelection();

    QStringList m_selected;
};

} // namespace lw
