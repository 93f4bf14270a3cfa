// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/FieldInputModel.h"

#include <QColor>
#include <QVariant>

#include <optional>

namespace lw {

// The control of colour fields: the raw value shown on a swatch of its own colour, which
// cannot be typed; a tap opens the picker, and the chosen colour is written back in the
// field's colour format. The swatch, text and hover colours are worked out here so that the
// view only binds them.
class ColorInputModel : public lw::FieldInputModel {
    Q_OBJECT
    QML_ELEMENT

    // What a translucent colour is seen over: the view sets the theme's surface colour.
    Q_PROPERTY(QColor surfaceColor READ surfaceColor WRITE setSurfaceColor NOTIFY surfaceColorChanged)
    // The raw value read as a colour; false for an empty or unreadable value.
    Q_PROPERTY(bool hasColor READ hasColor NOTIFY colorChanged)
    // The fill of the field: the colour with its own alpha, transparent without a colour.
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY colorChanged)
    // The fill as it is seen (composited over the surface); the text colour follows it.
    Q_PROPERTY(QColor swatchBackground READ swatchBackground NOTIFY colorChanged)
    Q_PROPERTY(QColor hoverColor READ hoverColor NOTIFY colorChanged)
    // Black on light colours, white on dark ones; only meaningful with a colour.
    Q_PROPERTY(QColor contentColor READ contentColor NOTIFY colorChanged)
    // What the picker starts from, set by pick(): the colour as 0xAARRGGBB or null.
    Q_PROPERTY(QVariant pickerInitialColor READ pickerInitialColor NOTIFY pickerStateChanged)
    Q_PROPERTY(bool pickerShowAlpha READ pickerShowAlpha NOTIFY pickerStateChanged)

  public:
    explicit ColorInputModel(QObject* parent = nullptr);

    [[nodiscard]] QColor surfaceColor() const { return m_surface; }
    void setSurfaceColor(const QColor& color);

    [[nodiscard]] std::optional<quint32> color() const;
    [[nodiscard]] bool hasColor() const { return color().has_value(); }
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QColor swatchBackground() const;
    [[nodiscard]] QColor hoverColor() const;
    [[nodiscard]] QColor contentColor() const;
    [[nodiscard]] QVariant pickerInitialColor() const;
    [[nodiscard]] bool pickerShowAlpha() const { return m_pickerShowAlpha; }

    [[nodiscard]] TemplateColorFormat colorFormat() const;

    // The raw value in the field's format when it reads as a colour; written without a report.
    void normalizeColorInput();
    // Writes the text unless the raw value already is it; with `reportIt` the page hears it.
    void setColorInputValue(const QString& text, bool reportIt);

    // A tap on the field or its picker button: takes the focus, settles what the picker
    // starts from and asks the view to open it.
    Q_INVOKABLE void pick();
    // The picker's result (0xAARRGGBB): printed in the field's format, written and reported,
    // also when it is the value already there.
    Q_INVOKABLE void choose(quint32 argb);

    // Whether the picker offers opacity: never for hex and rgb, always for the formats with
    // alpha, and for auto only when the colour is translucent.
    [[nodiscard]] static bool colorInputWantsAlpha(TemplateColorFormat format, std::optional<quint32> argb);
    // The colour itself when opaque, else composited over the surface.
    [[nodiscard]] static QColor colorSwatchBackground(quint32 argb, const QColor& surface);
    // Made opaque, its HSL lightness lowered by 0.08 on a light colour and raised on a dark one.
    [[nodiscard]] static QColor colorHoverShade(const QColor& color);
    // The usual relative-luminance estimate of whether dark text reads on the colour.
    [[nodiscard]] static bool isLightColor(const QColor& color);

  Q_SIGNALS:
    void surfaceColorChanged();
    void colorChanged();
    void pickerStateChanged();

  protected:
    [[nodiscard]] bool handles(TemplateFieldType type) const override {
        return type == TemplateFieldType::Color;
    }
    void start() override;
    // A rebuild with the same field keeps the value: its controller and format are those of
    // the last start.
    void update() override {}
    [[nodiscard]] qreal computeInlineWidth() const override;

  private:
    QColor m_surface{Qt::white};
    std::optional<quint32> m_pickerInitial;
    bool m_pickerShowAlpha = false;
};

} // namespace lw
