// SPDX-License-Identifier: MIT
#pragma once

#include "templatepages/inputs/ColorWheelGeometry.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lw {

// The state of the colour picker dialog: the current colour, which every pick replaces,
// the swatch whose shades are shown, the hue/saturation/value of the wheel (kept apart from
// the colour so that a grey keeps the hue it was reached by), the opacity when it is offered,
// and the colour code that can be typed, copied and pasted.
class ColorPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Set by the view when it opens: 0xAARRGGBB, or null to start at opaque red.
    Q_PROPERTY(QVariant initialColor READ initialColor WRITE setInitialColor NOTIFY initialColorChanged)
    Q_PROPERTY(bool showAlpha READ showAlpha WRITE setShowAlpha NOTIFY changed)

    // The colour OK hands over, 0xAARRGGBB; opaque unless the opacity is offered.
    Q_PROPERTY(quint32 currentColor READ currentColor NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QColor opaqueColor READ opaqueColor NOTIFY changed)
    // Black or white, whichever reads on the current colour.
    Q_PROPERTY(QColor contentColor READ contentColor NOTIFY changed)
    Q_PROPERTY(qreal alpha READ alpha NOTIFY changed)
    Q_PROPERTY(QString codeText READ codeText NOTIFY changed)

    // Palette page: {name, textKey, color, selected, markColor} per swatch, and the same per
    // shade of the shown swatch; the check mark is drawn in markColor. textKey is the key of
    // the swatch's shown name in the translations (empty for shades, whose names are numbers).
    Q_PROPERTY(QVariantList swatches READ swatches NOTIFY changed)
    Q_PROPERTY(QVariantList shades READ shades NOTIFY changed)

    // Custom page.
    Q_PROPERTY(qreal wheelDiameter READ wheelDiameter CONSTANT)
    Q_PROPERTY(qreal ringWidth READ ringWidth CONSTANT)
    Q_PROPERTY(QString ringPath READ ringPath CONSTANT)
    Q_PROPERTY(QRectF squareRect READ squareRect CONSTANT)
    Q_PROPERTY(qreal hue READ hue NOTIFY changed)
    // The pure hue the square is drawn from.
    Q_PROPERTY(QColor hueColor READ hueColor NOTIFY changed)
    Q_PROPERTY(QPointF hueHandle READ hueHandle NOTIFY changed)
    Q_PROPERTY(QPointF squareHandle READ squareHandle NOTIFY changed)

  public:
    static constexpr quint32 kDefaultColor = 0xFFF44336u;

    explicit ColorPickerModel(QObject* parent = nullptr);

    [[nodiscard]] QVariant initialColor() const;
    void setInitialColor(const QVariant& color);
    [[nodiscard]] bool showAlpha() const { return m_showAlpha; }
    void setShowAlpha(bool show);

    [[nodiscard]] quint32 currentColor() const;
    [[nodiscard]] QColor color() const { return QColor::fromRgba(currentColor()); }
    [[nodiscard]] QColor opaqueColor() const { return QColor::fromRgb(m_rgb | 0xFF000000u); }
    [[nodiscard]] QColor contentColor() const;
    [[nodiscard]] qreal alpha() const { return currentColor() >> 24 & 0xFF; }
    [[nodiscard]] QString codeText() const;
    [[nodiscard]] QVariantList swatches() const;
    [[nodiscard]] QVariantList shades() const;
    [[nodiscard]] int shownSwatch() const { return m_shownSwatch; }
    [[nodiscard]] int selectedSwatch() const;

    [[nodiscard]] static qreal wheelDiameter() { return ColorWheelGeometry::kDiameter; }
    [[nodiscard]] static qreal ringWidth() { return ColorWheelGeometry::kRingWidth; }
    [[nodiscard]] static QString ringPath() { return ColorWheelGeometry::ringPath(); }
    [[nodiscard]] static QRectF squareRect() { return ColorWheelGeometry::squareRect(); }
    [[nodiscard]] qreal hue() const { return m_hue; }
    [[nodiscard]] qreal saturation() const { return m_saturation; }
    [[nodiscard]] qreal value() const { return m_value; }
    [[nodiscard]] QColor hueColor() const;
    [[nodiscard]] QPointF hueHandle() const { return ColorWheelGeometry::huePoint(m_hue); }
    [[nodiscard]] QPointF squareHandle() const;

    // Palette page: a swatch shows its shades and picks its main colour; a shade picks itself.
    // The palette grids' keyboard cursor: one place along (dx) or one row down (dy) in a grid
    // of `count` items and kPaletteColumns columns, staying on the grid.
    static constexpr int kPaletteColumns = 5;
    Q_INVOKABLE [[nodiscard]] static int gridStep(int index, int count, int dx, int dy);
    Q_INVOKABLE void chooseSwatch(int index);
    Q_INVOKABLE void chooseShade(int index);

    // Custom page: a press grabs the ring or the square (false: neither), a move drags what
    // the press grabbed, a release lets go.
    Q_INVOKABLE bool pressWheel(QPointF point);
    Q_INVOKABLE void dragWheel(QPointF point);
    Q_INVOKABLE void releaseWheel();
    // Keyboard steps on the custom page.
    Q_INVOKABLE void nudgeHue(qreal degrees);
    Q_INVOKABLE void nudgeSquare(qreal saturation, qreal value);

    // A colour set from outside (the setting the picker edits changed elsewhere): the picker
    // shows it without reporting a pick. The colour it already shows changes nothing, so a
    // grey reached on the wheel keeps its hue.
    Q_INVOKABLE void showColor(quint32 argb);

    // Opacity from 0 (transparent) to 255; ignored unless the opacity is offered.
    Q_INVOKABLE void setAlpha(qreal alpha);

    // A typed or pasted colour code: applied when it reads as a colour, else ignored.
    Q_INVOKABLE bool applyCode(const QString& text);
    Q_INVOKABLE void copyCode() const;
    Q_INVOKABLE bool pasteCode();

    // Six hex digits RRGGBB, or eight AARRGGBB with the opacity.
    [[nodiscard]] static QString colorCode(quint32 argb, bool withAlpha);
    [[nodiscard]] static std::optional<quint32> parseColorCode(const QString& text);

    // The key of a swatch's shown name: "color" and the swatch's name, capitalised.
    [[nodiscard]] static QString swatchTextKey(const QString& name);

  Q_SIGNALS:
    void initialColorChanged();
    void changed();
    // The user picked a colour (a swatch, a shade, the wheel, the opacity or a code).
    void picked();

  private:
    // A new colour from outside the wheel: the wheel follows it, keeping its hue for greys.
    void setColor(quint32 argb);
    void setHsv(qreal hue, qreal saturation, qreal value);
    // The swatch whose shades are shown follows a colour it does not hold.
    void followSwatch();

    std::optional<quint32> m_initial;
    bool m_showAlpha = false;
    quint32 m_rgb = kDefaultColor & 0xFFFFFFu;
    int m_alpha = 255;
    qreal m_hue = 0;
    qreal m_saturation = 0;
    qreal m_value = 0;
    int m_shownSwatch = 0;
    ColorWheelGeometry::Part m_dragging = ColorWheelGeometry::Part::None;
};

} // namespace lw
