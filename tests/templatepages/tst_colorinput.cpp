// SPDX-License-Identifier: MIT
// The colour input of the send page and its picker: what the field shows and writes, what
// the page hears, where the picker starts, the wheel's geometry and the colour code.
#include "templatepages/inputs/ColorInputModel.h"
#include "templatepages/inputs/ColorPalette.h"
#include "templatepages/inputs/ColorPickerModel.h"
#include "templatepages/inputs/ColorWheelGeometry.h"
#include "templates/ColorValues.h"
#include "templates/TemplateParser.h"
#include "tests/templatepages/BoundField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineF>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace lw;

namespace {

// The value is ARGB with alpha in the top byte. The rows below spell this default out as F44336
// and rgb(244,67,54), so changing it breaks those literals as well as the rows that use the
// constant.
constexpr quint32 kRed = ColorPickerModel::kDefaultColor;

// One colour field of a template, bound to a control whose reports are recorded.
struct ColorFieldFixture : test::BoundField<ColorInputModel> {
    using BoundField::BoundField;

    // What OK in a picker opened from the control would hand back without any change.
    [[nodiscard]] quint32 pickerStart() {
        // Opening comes first, as it does for a user, and sends the one picker request and the one
        // focus request that the pickerStart test counts.
        model.pick();
        ColorPickerModel picker;
        // Opacity is set before the colour goes in, the order each translucent case in this file
        // follows when it sets up a picker.
        picker.setShowAlpha(model.pickerShowAlpha());
        picker.setInitialColor(model.pickerInitialColor());
        return picker.currentColor();
    }
};

// The tolerance is absolute, so it also works when the expected value is 0, where a relative
// comparison fails. It knows nothing of angles wrapping round: a hue of 359.9999999 is not near 0
// here.
bool near(qreal a, qreal b, qreal tolerance = 1e-6) {
    return std::abs(a - b) <= tolerance;
}

} // namespace

// Each slot builds its own field or picker, so no model state passes from one to the next; the
// exception is the system clipboard, which the copy and paste test overwrites. A slot ending in
// _data supplies the rows for the slot of the same name without that ending.
class TestColorInput : public QObject {
    Q_OBJECT

  private slots:
    // The arguments are the current index, the number of cells, then the steps across and down.
    // Rows are five cells wide: from 0, one right and one down lands on 0 + 1 + 5 = 6. A step that
    // would leave the cells is refused whole, so 18 + 5 = 23 stays at 18 and 20 + 1 stays at 20.
    void paletteCursorStaysOnTheGrid() {
        QCOMPARE(ColorPickerModel::gridStep(0, 21, -1, 0), 0);
        QCOMPARE(ColorPickerModel::gridStep(0, 21, 1, 1), 6);
        QCOMPARE(ColorPickerModel::gridStep(18, 21, 0, 1), 18);
        QCOMPARE(ColorPickerModel::gridStep(20, 21, 1, 0), 20);
        // With no cells at all the answer is 0, whatever index came in.
        QCOMPARE(ColorPickerModel::gridStep(3, 0, 1, 0), 0);
    }

    // A readable raw value is shown in the field's format from the start, an unreadable
    // one stays; neither is reported.
    void normalizesWithoutReport_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        // A three-digit code doubles each digit, and the result is upper case: abc becomes AABBCC.
        QTest::newRow("auto short hex") << u"[A|color]"_s << u"#abc"_s << u"#AABBCC"_s;
        // Auto keeps the alpha, written as two leading digits, because this value is translucent;
        // the opaque row above gets six digits.
        QTest::newRow("auto translucent") << u"[A|color]"_s << u"#80ff0000"_s << u"#80FF0000"_s;
        QTest::newRow("hex drops alpha") << u"[A|color(hex)]"_s << u"#80ff0000"_s << u"#FF0000"_s;
        // A format that carries alpha writes it for an opaque value too, here as a leading FF.
        QTest::newRow("hexa") << u"[Accent|color(hexa)]"_s << u"#F00"_s << u"#FFFF0000"_s;
        QTest::newRow("rgb from hex") << u"[A|color(rgb)]"_s << u"#2196F3"_s << u"rgb(33,150,243)"_s;
        // The rgba form gives alpha as a fraction to three places: 0x80 is 128, and 128 / 255 =
        // 0.502. The row also covers the named argument and an upper-case keyword.
        QTest::newRow("rgba keyword")
            << u"[A|color(format=RGBA)]"_s << u"#80ff0000"_s << u"rgba(255,0,0,0.502)"_s;
        // The argb form puts alpha first, as a whole number from 0 to 255, unlike the fraction
        // that rgba puts last.
        QTest::newRow("argb from function")
            << u"[A|color(argb)]"_s << u"rgb(1,2,3)"_s << u"argb(255,1,2,3)"_s;
        QTest::newRow("word stays") << u"[A|color]"_s << u"blue"_s << u"blue"_s;
        QTest::newRow("empty stays") << u"[A|color(rgb)]"_s << QString() << QString();
    }
    void normalizesWithoutReport() {
        QFETCH(QString, field);
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        // The raw text is in the controller before the model attaches, so the rewriting checked
        // here happens while the field is being bound. An empty raw still counts as given, and the
        // fixture writes it too.
        ColorFieldFixture fx(field, raw);
        QCOMPARE(fx.raw(), shown);
        QCOMPARE(fx.model.text(), shown);
        QVERIFY(fx.reports.isEmpty());
        // The two rows without a colour are the word and the empty text. A new row with another
        // unreadable text must be added to this condition.
        QCOMPARE(fx.model.hasColor(), !shown.isEmpty() && shown != u"blue"_s);
    }

    // The picker offers opacity by the field's format, and for auto by the value's alpha;
    // it starts at the value's colour, or at opaque red without one.
    void pickerStart_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<quint32>("start");
        QTest::newRow("auto translucent") << u"[A|color]"_s << u"#80FF0000"_s << true << 0x80FF0000u;
        QTest::newRow("auto opaque") << u"[A|color]"_s << u"#00FF00"_s << false << 0xFF00FF00u;
        // An empty auto field has no alpha to go by, so opacity is not offered, while the empty
        // argb field below offers it because of its format.
        QTest::newRow("auto empty") << u"[A|color]"_s << QString() << false << kRed;
        QTest::newRow("hex never") << u"[A|color(hex)]"_s << u"#123456"_s << false << 0xFF123456u;
        QTest::newRow("rgb never") << u"[A|color(rgb)]"_s << u"rgb(1,2,3)"_s << false << 0xFF010203u;
        QTest::newRow("hexa opaque") << u"[A|color(hexa)]"_s << u"#FF0000FF"_s << true << 0xFF0000FFu;
        QTest::newRow("argb empty") << u"[A|color(argb)]"_s << QString() << true << kRed;
        // 0.5 × 255 = 127.5 rounds up to 128, which is the 0x80 in the expected colour.
        QTest::newRow("rgba translucent")
            << u"[A|color(rgba)]"_s << u"rgba(0,0,255,0.5)"_s << true << 0x800000FFu;
        QTest::newRow("unreadable starts at red") << u"[A|color]"_s << u"blue"_s << false << kRed;
    }
    void pickerStart() {
        QFETCH(QString, field);
        QFETCH(QString, raw);
        QFETCH(bool, alpha);
        QFETCH(quint32, start);
        ColorFieldFixture fx(field, raw);
        // Both spies have to exist before the helper runs, since it is the helper that calls
        // pick().
        QSignalSpy requested(&fx.model, &FieldInputModel::pickerRequested);
        QSignalSpy focus(&fx.model, &FieldInputModel::focusRequested);
        QCOMPARE(fx.pickerStart(), start);
        QCOMPARE(fx.model.pickerShowAlpha(), alpha);
        // The static rule, given the format and the parsed text, has to agree with what the model
        // itself offers.
        QCOMPARE(
            ColorInputModel::colorInputWantsAlpha(fx.field->colorFormat, ColorValues::parseColor(fx.raw())),
            alpha);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(focus.size(), 1);
        // Nothing has called pickerClosed() yet, so the model still counts its picker as open.
        QVERIFY(fx.model.pickerOpen());
        QVERIFY(fx.reports.isEmpty());
    }

    // OK writes the picker's colour in the field's format and reports it; an unreadable
    // value is replaced.
    void choosingWritesInFieldFormat_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("written");
        // The default 0xFFF44336 split into channels: F4 is 244, 43 is 67 and 36 is 54.
        QTest::newRow("rgb, default red") << u"[A|color(rgb)]"_s << QString() << u"rgb(244,67,54)"_s;
        QTest::newRow("auto, default red") << u"[A|color]"_s << QString() << u"#F44336"_s;
        QTest::newRow("argb, default red") << u"[A|color(argb)]"_s << QString() << u"argb(255,244,67,54)"_s;
        QTest::newRow("unreadable replaced") << u"[A|color(hex)]"_s << u"blue"_s << u"#F44336"_s;
        QTest::newRow("translucent kept")
            << u"[A|color(rgba)]"_s << u"#800000FF"_s << u"rgba(0,0,255,0.502)"_s;
    }
    void choosingWritesInFieldFormat() {
        QFETCH(QString, field);
        QFETCH(QString, raw);
        QFETCH(QString, written);
        ColorFieldFixture fx(field, raw);
        // The helper also opens the picker, so choose() runs in the same state as after a real
        // click.
        const quint32 chosen = fx.pickerStart();
        // Choosing comes before closing. Closing without a choice is a cancel, which the test
        // further down covers.
        fx.model.choose(chosen);
        fx.model.pickerClosed();
        QCOMPARE(fx.raw(), written);
        // Comparing the whole list shows that choosing reports exactly once and that closing
        // afterwards adds no second report.
        QCOMPARE(fx.reports, QStringList{written});
        QVERIFY(!fx.model.pickerOpen());
    }

    void choosingTheSameColorReportsWithoutWriting() {
        ColorFieldFixture fx(u"[A|color(hex)]"_s, u"#2196F3"_s);
        // The spy starts after the field is bound, so writes made during binding are not counted.
        // Choosing the colour already there must leave the controller untouched and still tell the
        // page, because the user did press OK.
        QSignalSpy writes(fx.field->controller.get(), &TemplateFieldController::changed);
        fx.model.pick();
        fx.model.choose(0xFF2196F3u);
        QCOMPARE(writes.size(), 0);
        QCOMPARE(fx.reports, QStringList{u"#2196F3"_s});
    }

    void cancelLeavesTheValueUnreported() {
        ColorFieldFixture fx(u"[A|color]"_s, u"blue"_s);
        QSignalSpy finished(&fx.model, &FieldInputModel::pickerFinished);
        fx.model.pick();
        fx.model.pickerClosed();
        QCOMPARE(fx.raw(), u"blue"_s);
        QVERIFY(fx.reports.isEmpty());
        // The end of the picker is signalled on a cancel as well, so a listener can't take this
        // signal to mean that a colour was chosen.
        QCOMPARE(finished.size(), 1);
    }

    void previewDoesNotOpenThePicker() {
        ColorFieldFixture fx(u"[A|color]"_s, u"#F00"_s);
        fx.model.setPreview(true);
        // Preview is set before the spy and the pick, so a request seen here could only come from
        // a field in preview.
        QSignalSpy requested(&fx.model, &FieldInputModel::pickerRequested);
        fx.model.pick();
        QCOMPARE(requested.size(), 0);
    }

    // The fill keeps the colour's alpha; text and hover colours follow the colour as seen
    // over the surface.
    void swatchColours_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QColor>("surface");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("content");
        QTest::addColumn<bool>("hoverDarker");
        QTest::newRow("yellow") << u"#FFEB3B"_s << QColor(Qt::white) << QColor(0xFFEB3B) << QColor(Qt::black)
                                << true;
        QTest::newRow("dark blue") << u"#0D47A1"_s << QColor(Qt::white) << QColor(0x0D47A1)
                                   << QColor(Qt::white) << false;
        // Alpha 0x80 lets 1 - 128 / 255 = 0.498 of the white through, and 255 × 0.498 = 127 in
        // each channel.
        QTest::newRow("translucent black over white")
            << u"#80000000"_s << QColor(Qt::white) << QColor(127, 127, 127) << QColor(Qt::white) << false;
        // Alpha 0x40 is 0.251. Green is 255 - 20 × 0.251 = 250 (FA) and blue is 255 - 196 × 0.251
        // = 206 (CE); red is 255 in both colours and stays so.
        QTest::newRow("translucent yellow over white")
            << u"#40FFEB3B"_s << QColor(Qt::white) << QColor(0xFF, 0xFA, 0xCE) << QColor(Qt::black) << true;
        // Alpha 0x33 is 0.2, so each channel is 18 + 237 × 0.2 = 65, or 0x41. The colour alone is
        // white, yet the text on it is white too, because the dark surface decides what is seen.
        QTest::newRow("translucent white over dark")
            << u"#33FFFFFF"_s << QColor(0x121212) << QColor(0x41, 0x41, 0x41) << QColor(Qt::white) << false;
    }
    void swatchColours() {
        QFETCH(QString, raw);
        QFETCH(QColor, surface);
        QFETCH(QColor, background);
        QFETCH(QColor, content);
        QFETCH(bool, hoverDarker);
        ColorFieldFixture fx(u"[A|color]"_s, raw);
        fx.model.setSurfaceColor(surface);
        // The fill is compared exactly, alpha included. The dereference needs every row to hold a
        // readable colour.
        QCOMPARE(fx.model.fillColor(), QColor::fromRgba(*ColorValues::parseColor(raw)));
        const QColor seen = fx.model.swatchBackground();
        // One step per channel is allowed for rounding in the blend, but the blended colour has to
        // be fully opaque.
        QVERIFY2(std::abs(seen.red() - background.red()) <= 1 &&
                     std::abs(seen.green() - background.green()) <= 1 &&
                     std::abs(seen.blue() - background.blue()) <= 1 && seen.alpha() == 255,
                 qPrintable(seen.name(QColor::HexArgb)));
        QCOMPARE(fx.model.contentColor(), content);
        const QColor hover = fx.model.hoverColor();
        QCOMPARE(hover.alpha(), 255);
        // Hover moves the HSL lightness by 0.08, down under black text and up under white, and
        // stops at 0 and 1. For the yellow row (255 + 59) / 2 / 255 = 0.616 goes to 0.536.
        QVERIFY(near(hover.lightnessF(),
                     std::clamp(seen.lightnessF() + (hoverDarker ? -0.08 : 0.08), 0.0, 1.0), 0.01));
    }

    // The inline control is as wide as its text (or hint) plus the button's room, never
    // below room for a short text, never wider than the window.
    void inlineWidth() {
        ColorFieldFixture fx(u"[A colour|color]"_s);
        fx.model.setWindowWidth(640);
        const qreal empty = fx.model.inlineWidth();
        // An empty field is measured by its hint. The button's room is 52 and the smallest width
        // is 80.
        QCOMPARE(empty, std::max(fx.model.measure(fx.model.hint()) + 52, 80.0));
        // The text goes in through the controller, not the model, so the width has to follow
        // changes made outside the control.
        fx.field->controller->setTextCursorAtEnd(u"rgba(255,255,255,0.502)"_s);
        QCOMPARE(fx.model.inlineWidth(), fx.model.measure(fx.raw()) + 52);
        QVERIFY(fx.model.inlineWidth() > empty);
        // A window of 60 is narrower than the minimum of 80, and the window's limit wins.
        fx.model.setWindowWidth(60);
        QCOMPARE(fx.model.inlineWidth(), 60.0);
    }

    void palette() {
        const QList<ColorSwatch>& p = colorPalette();
        QCOMPARE(p.size(), 21);
        QCOMPARE(p.first().name, u"red"_s);
        QCOMPARE(p.first().primary, 0xFFF44336u);
        QCOMPARE(p.at(18).name, u"blueGrey"_s);
        QCOMPARE(p.at(19).name, u"nearBlack"_s);
        QCOMPARE(p.at(20).name, u"nearWhite"_s);
        for (const ColorSwatch& s : p) {
            QVERIFY2(s.shades.size() == 10 || s.shades.size() == 14, qPrintable(s.name));
            // The main colour sits at index 5 in every swatch, with or without accents, because
            // the accents come after the ten base shades.
            QCOMPARE(s.shades.at(5).argb, s.primary);
            // An 850 shade would come before 900 and push it from index 9 to 10, and the shade
            // test below picks 900 by index 9.
            QVERIFY(std::none_of(s.shades.begin(), s.shades.end(),
                                 [](const ColorShade& shade) { return shade.name == u"850"_s; }));
        }
        // Ten is the count without accents; a swatch with accents has four more, ending in A700.
        QCOMPARE(p.at(17).shades.size(), 10); // grey: no accents
        QCOMPARE(p.first().shades.last().name, u"A700"_s);
    }

    // A swatch shows its shades and picks its main colour (keeping the opacity); the check
    // marks follow the current colour.
    void choosingSwatchesAndShades() {
        ColorPickerModel picker;
        picker.setShowAlpha(true);
        picker.setInitialColor(QVariant::fromValue(0x80FF0000u));
        // Pure red is not a palette colour, so no swatch is marked.
        QCOMPARE(picker.selectedSwatch(), -1);
        picker.chooseSwatch(5); // blue
        // The swatch supplies 2196F3, and the 0x80 in front comes from the colour shown before.
        QCOMPARE(picker.currentColor(), 0x802196F3u);
        QCOMPARE(picker.selectedSwatch(), 5);
        QVERIFY(picker.swatches().at(5).toMap().value(u"selected"_s).toBool());
        QCOMPARE(picker.shades().size(), 14);
        picker.chooseShade(9); // 900
        QCOMPARE(picker.currentColor(), 0x800D47A1u);
        const QVariantList shades = picker.shades();
        QVERIFY(shades.at(9).toMap().value(u"selected"_s).toBool());
        QVERIFY(!shades.at(5).toMap().value(u"selected"_s).toBool());
        // A colour of the palette opens on its own swatch.
        ColorPickerModel other;
        // Opacity stays off here, since the palette's colours are opaque.
        other.setInitialColor(QVariant::fromValue(0xFF4CAF50u));
        QCOMPARE(other.shownSwatch(), 9);
        QCOMPARE(other.selectedSwatch(), 9);
    }

    void hueRoundTrips_data() {
        QTest::addColumn<qreal>("hue");
        // Hues stay below 360, because a full turn reads back as 0 and would not match.
        for (qreal h : {0.0, 30.0, 90.0, 179.5, 270.0, 359.0})
            QTest::newRow(qPrintable(QString::number(h))) << h;
    }
    void hueRoundTrips() {
        QFETCH(qreal, hue);
        const QPointF p = ColorWheelGeometry::huePoint(hue);
        QVERIFY2(near(ColorWheelGeometry::hueAt(p), hue, 1e-9),
                 qPrintable(QString::number(ColorWheelGeometry::hueAt(p))));
        QCOMPARE(ColorWheelGeometry::partAt(p), ColorWheelGeometry::Part::Ring);
        // Anywhere along the same ray gives the same hue.
        const QPointF c = ColorWheelGeometry::center();
        // The ring's radius is at most 108, so 0.3 of it is well inside the hole. The hue depends
        // on the angle alone, not on the part under the point.
        QVERIFY(near(ColorWheelGeometry::hueAt(c + (p - c) * 0.3), hue, 1e-9));
    }

    void wheelGeometry() {
        const QPointF c = ColorWheelGeometry::center();
        // The wheel fills a box of 216 by 216, so the outer radius equals this centre coordinate.
        QCOMPARE(c, QPointF(108, 108));
        // Counter-clockwise from three o'clock, on a screen whose y grows downwards.
        QVERIFY(ColorWheelGeometry::huePoint(0).x() > c.x());
        QVERIFY(ColorWheelGeometry::huePoint(90).y() < c.y());
        // This must come out as 0 itself, not a hair under 360, since the comparison does not
        // wrap.
        QVERIFY(near(ColorWheelGeometry::hueAt({216, 108}), 0));
        QVERIFY(near(ColorWheelGeometry::hueAt({108, 0}), 90));
        QVERIFY(near(ColorWheelGeometry::hueAt({108, 216}), 270));
        // The square sits inside the ring's hole, corners included.
        const QRectF sq = ColorWheelGeometry::squareRect();
        QCOMPARE(sq.center(), c);
        // The outer radius 108 less the ring's 16 leaves a hole of radius 92, and the square's
        // half diagonal has to be shorter than that.
        QVERIFY(QLineF(c, sq.topLeft()).length() < 108 - 16);
        QCOMPARE(ColorWheelGeometry::partAt(c), ColorWheelGeometry::Part::Square);
        // The corner of the box is about 107 × 1.414 = 151 from the centre, well past the ring's
        // outer edge at 108.
        QCOMPARE(ColorWheelGeometry::partAt({1, 1}), ColorWheelGeometry::Part::None);
        // This point is 88 from the centre, 4 inside the ring's inner edge at 92, and still grabs
        // the ring: presses get some slack. It can't hit the square, whose half side is below 92 /
        // 1.414 = 65.
        QCOMPARE(ColorWheelGeometry::partAt({108, 108 - 88}), ColorWheelGeometry::Part::Ring);
        // Saturation to the right, value upwards, clamped outside the square.
        QCOMPARE(ColorWheelGeometry::saturationValueAt(sq.topRight()), QPointF(1, 1));
        QCOMPARE(ColorWheelGeometry::saturationValueAt(sq.bottomLeft()), QPointF(0, 0));
        QCOMPARE(ColorWheelGeometry::saturationValueAt({-50, 500}), QPointF(0, 0));
        for (const QPointF sv : {QPointF(0.25, 0.75), QPointF(1, 0), QPointF(0.5, 0.5)}) {
            const QPointF back = ColorWheelGeometry::saturationValueAt(
                ColorWheelGeometry::saturationValuePoint(sv.x(), sv.y()));
            QVERIFY(near(back.x(), sv.x()) && near(back.y(), sv.y()));
        }
    }

    // Dragging on the wheel: what the press grabbed is dragged, even outside it; a grey
    // keeps the hue the ring shows.
    void draggingTheWheel() {
        ColorPickerModel picker;
        // A press that hits neither part returns false and leaves the colour alone.
        QVERIFY(!picker.pressWheel({1, 1}));
        QCOMPARE(picker.currentColor(), kRed);
        const QRectF sq = ColorWheelGeometry::squareRect();
        QVERIFY(picker.pressWheel(ColorWheelGeometry::huePoint(240)));
        picker.dragWheel(ColorWheelGeometry::huePoint(120));
        picker.releaseWheel();
        QVERIFY(near(picker.hue(), 120, 1e-6));
        QVERIFY(picker.pressWheel(sq.center()));
        picker.dragWheel({500, -500}); // beyond the top-right corner: the pure hue
        picker.releaseWheel();
        QCOMPARE(picker.currentColor(), 0xFF00FF00u);
        picker.dragWheel(sq.center()); // released: nothing moves
        QCOMPARE(picker.currentColor(), 0xFF00FF00u);
        // Grey has no hue of its own, so the ring keeps 120 from the earlier drag, while
        // saturation 0 puts the handle on the square's left edge.
        QVERIFY(picker.applyCode(u"808080"_s));
        QVERIFY(near(picker.hue(), 120, 1e-6));
        QCOMPARE(picker.squareHandle().x(), sq.left());
    }

    // The arrow keys turn the ring round past red and stop at the square's edges.
    void keyboardSteps() {
        ColorPickerModel picker;
        // The default red has a hue of about 4, so the test first sets pure red, whose hue is
        // exactly 0.
        picker.applyCode(u"FF0000"_s);
        // 0 - 5 wraps to 355, and the next step takes 355 + 10 = 365 back to 5.
        picker.nudgeHue(-5);
        QVERIFY(near(picker.hue(), 355, 1e-6));
        picker.nudgeHue(10);
        QVERIFY(near(picker.hue(), 5, 1e-6));
        // Saturation and value run from 0 to 1 and are both at 1 already, so the step has no
        // effect.
        picker.nudgeSquare(0.5, 0.5);
        QVERIFY(near(picker.saturation(), 1) && near(picker.value(), 1));
        // A step of -2 is more than the whole range and ends at 0 and 0, which is black. The hue
        // of 5 must survive, although black has none.
        picker.nudgeSquare(-2, -2);
        QCOMPARE(picker.currentColor(), 0xFF000000u);
        QVERIFY(near(picker.hue(), 5, 1e-6));
    }

    // The code has six digits without opacity and eight (alpha first) with it; a text that
    // is no colour is ignored.
    void colourCode_data() {
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<quint32>("result");
        QTest::addColumn<QString>("code");
        QTest::newRow("opaque code") << false << u"1E88E5"_s << 0xFF1E88E5u << u"1E88E5"_s;
        QTest::newRow("with hash and lower case") << false << u" #1e88e5 "_s << 0xFF1E88E5u << u"1E88E5"_s;
        // With opacity off, the leading 80 is read as alpha and replaced by FF; the other six
        // digits are the colour.
        QTest::newRow("alpha dropped without opacity")
            << false << u"801E88E5"_s << 0xFF1E88E5u << u"1E88E5"_s;
        QTest::newRow("alpha kept with opacity") << true << u"801E88E5"_s << 0x801E88E5u << u"801E88E5"_s;
        // Six digits mean an opaque colour: the alpha becomes FF, not the 0x40 the picker started
        // with.
        QTest::newRow("six digits with opacity") << true << u"00FF00"_s << 0xFF00FF00u << u"FF00FF00"_s;
        QTest::newRow("colour function") << true << u"rgba(0,0,255,0.5)"_s << 0x800000FFu << u"800000FF"_s;
        QTest::newRow("junk ignored") << true << u"hello"_s << 0x40F44336u << u"40F44336"_s;
        QTest::newRow("five digits ignored") << false << u"12345"_s << kRed << u"F44336"_s;
        QTest::newRow("empty ignored") << false << QString() << kRed << u"F44336"_s;
    }
    void colourCode() {
        QFETCH(bool, alpha);
        QFETCH(QString, typed);
        QFETCH(quint32, result);
        QFETCH(QString, code);
        ColorPickerModel picker;
        picker.setShowAlpha(alpha);
        // The translucent start uses alpha 0x40, which no typed row has, so a kept alpha can be
        // told from a typed one.
        picker.setInitialColor(QVariant::fromValue(alpha ? 0x40F44336u : kRed));
        const bool applied = picker.applyCode(typed);
        QCOMPARE(picker.currentColor(), result);
        QCOMPARE(picker.codeText(), code);
        // Each readable row gives a colour other than the starting one, so a changed colour stands
        // for a true return. A row that typed the starting colour would not fit this check.
        QCOMPARE(applied, result != (alpha ? 0x40F44336u : kRed));
    }

    void copyAndPasteTheCode() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        ColorPickerModel picker;
        picker.setShowAlpha(true);
        picker.setInitialColor(QVariant::fromValue(0x80FF0000u));
        picker.copyCode();
        // The copied code carries no hash, while pasting below accepts one.
        QCOMPARE(clipboard->text(), u"80FF0000"_s);
        clipboard->setText(u"not a colour"_s);
        // The spy is created after the setup, so it counts only what the failed paste would send.
        QSignalSpy changed(&picker, &ColorPickerModel::changed);
        QVERIFY(!picker.pasteCode());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(picker.currentColor(), 0x80FF0000u);
        clipboard->setText(u"#CC2196F3"_s);
        QVERIFY(picker.pasteCode());
        QCOMPARE(picker.currentColor(), 0xCC2196F3u);
    }

    // A user's pick is reported once; a colour shown from outside is not, and the colour
    // already shown changes nothing (a grey keeps the hue it was reached by).
    void picksAreReported_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("picks");
        QTest::newRow("swatch") << u"swatch"_s << 1;
        QTest::newRow("shade") << u"shade"_s << 1;
        // The press and the drag each count as a pick; the release adds none.
        QTest::newRow("wheel press and drag") << u"drag"_s << 2;
        QTest::newRow("press outside the wheel") << u"miss"_s << 0;
        QTest::newRow("ring key") << u"hue"_s << 1;
        QTest::newRow("square key") << u"sv"_s << 1;
        QTest::newRow("code") << u"code"_s << 1;
        QTest::newRow("code that is no colour") << u"junk"_s << 0;
        QTest::newRow("shown from outside") << u"show"_s << 0;
        QTest::newRow("opening colour") << u"initial"_s << 0;
    }
    void picksAreReported() {
        QFETCH(QString, action);
        ColorPickerModel picker;
        QSignalSpy picked(&picker, &ColorPickerModel::picked);
        // The last branch takes any action not named above, so a misspelt action in a row would
        // silently run as the opening colour.
        if (action == "swatch"_L1)
            picker.chooseSwatch(3);
        else if (action == "shade"_L1)
            picker.chooseShade(2);
        else if (action == "drag"_L1) {
            picker.pressWheel(ColorWheelGeometry::huePoint(90));
            picker.dragWheel(ColorWheelGeometry::huePoint(100));
            picker.releaseWheel();
        } else if (action == "miss"_L1) {
            // The press grabs nothing, so the drag after it must not pick either.
            picker.pressWheel({1, 1});
            picker.dragWheel({2, 2});
        } else if (action == "hue"_L1)
            picker.nudgeHue(5);
        else if (action == "sv"_L1)
            picker.nudgeSquare(0, -0.05);
        else if (action == "code"_L1)
            picker.applyCode(u"123456"_s);
        else if (action == "junk"_L1)
            picker.applyCode(u"junk"_s);
        else if (action == "show"_L1)
            picker.showColor(0xFF123456u);
        else
            picker.setInitialColor(QVariant::fromValue(0xFF123456u));
        QTEST(int(picked.size()), "picks");
    }

    void showingTheShownColourKeepsTheWheel() {
        ColorPickerModel picker;
        picker.applyCode(u"00FF00"_s);
        // Saturation falls from 1 to 0 while value stays 1, which gives white with the ring still
        // at 120.
        picker.nudgeSquare(-2, 0); // white, reached from green
        QSignalSpy changed(&picker, &ColorPickerModel::changed);
        // White is what the picker already shows. Working out its hue afresh would lose the 120,
        // so the call must do nothing at all.
        picker.showColor(0xFFFFFFFFu);
        QCOMPARE(changed.size(), 0);
        QVERIFY(near(picker.hue(), 120, 1e-6));
        // A colour that differs is taken over completely, hue included.
        picker.showColor(0xFF0000FFu);
        QCOMPARE(picker.codeText(), u"0000FF"_s);
        QVERIFY(near(picker.hue(), 240, 1e-3));
    }

    // Each swatch names the translation of its shown name; shades show numbers only.
    void swatchTextKeys() {
        ColorPickerModel picker;
        const QVariantList swatches = picker.swatches();
        // The key is "color" followed by the swatch's name with a capital first letter, so red
        // gives colorRed and nearWhite gives colorNearWhite.
        QCOMPARE(swatches.first().toMap().value(u"textKey"_s).toString(), u"colorRed"_s);
        QCOMPARE(swatches.at(3).toMap().value(u"textKey"_s).toString(), u"colorDeepPurple"_s);
        QCOMPARE(swatches.last().toMap().value(u"textKey"_s).toString(), u"colorNearWhite"_s);
        // A missing entry and an empty one both read as an empty string here, so the check accepts
        // either.
        QCOMPARE(picker.shades().first().toMap().value(u"textKey"_s).toString(), QString());
    }

    void opacityOnlyWhenOffered() {
        ColorPickerModel picker;
        // Without opacity on offer the call is ignored, and the colour stays opaque.
        picker.setAlpha(10);
        QCOMPARE(picker.currentColor(), kRed);
        picker.setShowAlpha(true);
        // Alpha runs from 0 to 255 and may be fractional: 127.6 rounds to 128, or 0x80, where
        // cutting it off would give 7F.
        picker.setAlpha(127.6);
        QCOMPARE(picker.currentColor(), 0x80F44336u);
        QCOMPARE(picker.codeText(), u"80F44336"_s);
    }
};

// The clipboard and the text measuring need a GUI application object, so the main function without
// one would not do here.
QTEST_MAIN(TestColorInput)
#include "tst_colorinput.moc"
