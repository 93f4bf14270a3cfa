// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/FieldInputModel.h"

namespace lw {

// A slider field: bounds and step worked out from the field, every value snapped to the
// step grid and printed in the field's precision, and the width of the value label fixed by
// the widest value so that the row does not shift while dragging.
class SliderInputModel : public lw::FieldInputModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString valueText READ text NOTIFY textChanged)
    Q_PROPERTY(double from READ sliderMin NOTIFY fieldChanged)
    Q_PROPERTY(double to READ sliderMax NOTIFY fieldChanged)
    // The slider's step: 0 for a continuous slider (more than 1,000 divisions).
    Q_PROPERTY(double stepSize READ stepSize NOTIFY fieldChanged)
    Q_PROPERTY(qreal labelWidth READ sliderLabelWidth NOTIFY inlineWidthChanged)

  public:
    explicit SliderInputModel(QObject* parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] double sliderMin() const;
    [[nodiscard]] double sliderMax() const;
    [[nodiscard]] double sliderStep() const;
    // round((max - min) / step) when that is 1 to 1,000, else none.
    [[nodiscard]] std::optional<int> divisions() const;
    [[nodiscard]] double stepSize() const;
    [[nodiscard]] double snapSliderValue(double x) const;
    [[nodiscard]] double initialSliderValue() const;
    [[nodiscard]] QString sliderWidthSample() const;
    [[nodiscard]] qreal sliderLabelWidth() const;

    // A drag, a tap on the track or a key moved the slider to `x`.
    Q_INVOKABLE void move(double x);

  Q_SIGNALS:
    void valueChanged();

  protected:
    [[nodiscard]] bool handles(TemplateFieldType type) const override {
        return type == TemplateFieldType::Slider;
    }
    void start() override;
    [[nodiscard]] qreal computeInlineWidth() const override;
    [[nodiscard]] size_t inlineWidthKey() const override;

  private:
    void setSliderValue(bool reportIt, double x);

    double m_value = 0;
};

} // namespace lw
