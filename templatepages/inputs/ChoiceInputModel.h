// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/FieldInputModel.h"

namespace lw {

// The controls that hold one option of a list: the drop-down, the select chips, the radio
// group and the cycler. The raw value is always one of the options (the first when it names
// none), settled silently when the control starts or the page rebuilds.
class ChoiceInputModel : public lw::FieldInputModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY valueChanged)
    Q_PROPERTY(bool canNext READ canNext NOTIFY valueChanged)

  public:
    explicit ChoiceInputModel(QObject* parent = nullptr);

    [[nodiscard]] QString value() const { return m_value; }
    [[nodiscard]] bool canPrevious() const;
    [[nodiscard]] bool canNext() const;

    // The raw text when it names an option, else the first option; "" without options.
    [[nodiscard]] QString resolveControlChoice(const QString& raw) const;

    // A pick in the drop-down (reported even when it is the current option), or a tap on a
    // select chip or a radio tile (nothing when it is the current option).
    Q_INVOKABLE void chooseOption(const QString& option);
    // The cycler's buttons, and the arrow keys of every choice control: the option `delta`
    // places away, wrapping around.
    Q_INVOKABLE void cycleChoice(int delta);

    [[nodiscard]] qreal widestOptionWidth() const;

  Q_SIGNALS:
    void valueChanged();

  protected:
    [[nodiscard]] bool handles(TemplateFieldType type) const override { return isChoiceType(type); }
    void start() override;
    [[nodiscard]] qreal computeInlineWidth() const override;
    [[nodiscard]] size_t inlineWidthKey() const override;

  private:
    void setValue(const QString& value);

    QString m_value;
    mutable size_t m_widestKey = 0;
    mutable qreal m_widest = -1;
};

} // namespace lw
