// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/FieldInputModel.h"

namespace lw {

// Check box, switch and toggle fields: a sentence the user switches on or off. Once the
// control exists the raw value is "true" or "false".
class BooleanInputModel : public lw::FieldInputModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isOn READ isOn NOTIFY isOnChanged)
    // "checkbox", "switch" or "toggle".
    Q_PROPERTY(QString variant READ variant NOTIFY fieldChanged)
    // The label shown: the hint, or "true" for a toggle without one.
    Q_PROPERTY(QString label READ label NOTIFY fieldChanged)

  public:
    explicit BooleanInputModel(QObject* parent = nullptr);

    [[nodiscard]] bool isOn() const { return m_isOn; }
    [[nodiscard]] QString variant() const;
    [[nodiscard]] QString label() const;

    // "true", "1", "yes" and "on" in any case and with spaces around are true.
    [[nodiscard]] static bool readBooleanText(const QString& text);

    // The user's change: a tap on the row, the box or the switch.
    void setBooleanValue(bool on);
    Q_INVOKABLE void toggle() { setBooleanValue(!m_isOn); }

  Q_SIGNALS:
    void isOnChanged();

  protected:
    [[nodiscard]] bool handles(TemplateFieldType type) const override { return isBooleanType(type); }
    void start() override;
    [[nodiscard]] qreal computeInlineWidth() const override;
    [[nodiscard]] size_t inlineWidthKey() const override;

  private:
    void writeBooleanValue();
    void setOn(bool on);

    bool m_isOn = false;
};

} // namespace lw
