// SPDX-License-Identifier: MIT
// Colour science and the scheme built from one seed.
#include "controls/theme/Cam16.h"
#include "controls/theme/ColorMath.h"
#include "controls/theme/ColorSchemeBuilder.h"
#include "controls/theme/Hct.h"
#include "controls/theme/TonalPalette.h"

#include <QTest>

using namespace lw;
using namespace lw::color;

// QTest keeps column values in meta-type storage, and the seedColorOrder rows have columns of this
// optional type. The macro specialises a Qt template, so it has to stay outside any namespace and
// ahead of the first use of the type.
Q_DECLARE_METATYPE(std::optional<quint32>)

namespace {
// Pads to eight digits so that alpha and leading zeros stay visible when a comparison fails.
// toUpper() also raises the prefix: 0xFF006874 becomes "0XFF006874". Compare the result with
// another hex() result, not with a literal written "0x...".
QString hex(quint32 argb) {
    return QStringLiteral("0x%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

// QTest runs each private slot as a test, except those ending in _data: such a slot runs first and
// fills the table, then the slot of the same name runs once per row. QFETCH finds a value by its
// column name, so the names must agree in both, and a row must stream its values in the order and
// with the types of the columns.
class TestColorScheme : public QObject {
    Q_OBJECT

  private slots:
    // Reference figures of the CAM16 model under the standard viewing conditions, as
    // published with the Material colour utilities' own tests.
    void cam16OfPrimaries_data() {
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("j");
        QTest::newRow("red") << 0xFFFF0000u << 27.408 << 113.357 << 46.445;
        QTest::newRow("green") << 0xFF00FF00u << 142.139 << 108.410 << 79.331;
        QTest::newRow("blue") << 0xFF0000FFu << 282.788 << 87.230 << 25.465;
        // White keeps a small chroma because the model adapts only partly to the white point. Its
        // hue is therefore still a defined number that can be compared.
        QTest::newRow("white") << 0xFFFFFFFFu << 209.492 << 2.869 << 100.0;
    }
    void cam16OfPrimaries() {
        QFETCH(quint32, argb);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, j);
        const Cam16 cam = Cam16::fromArgb(argb);
        // The tolerance matches the three decimals of the reference figures. A plain difference is
        // enough for the hue, since no reference lies near the wrap from 360 to 0. On failure the
        // message gives the computed value with one more decimal.
        QVERIFY2(qAbs(cam.hue - hue) < 0.001, qPrintable(QString::number(cam.hue, 'f', 4)));
        QVERIFY2(qAbs(cam.chroma - chroma) < 0.001, qPrintable(QString::number(cam.chroma, 'f', 4)));
        QVERIFY2(qAbs(cam.j - j) < 0.001, qPrintable(QString::number(cam.j, 'f', 4)));
    }

    // The published tonal palette of pure blue (its own hue and chroma): it exercises
    // both the exact solution and the gamut-limit search of the HCT solver.
    void tonalPaletteOfBlue_data() {
        QTest::addColumn<int>("tone");
        QTest::addColumn<quint32>("expected");
        // From tone 40 upwards the blue channel stays at 0xFF: these colours lie on the edge of
        // sRGB, where the full chroma of pure blue cannot be reached. Tones 100 and 0 are white
        // and black whatever the hue.
        const QList<QPair<int, quint32>> rows{{100, 0xFFFFFFFF}, {95, 0xFFF1EFFF}, {90, 0xFFE0E0FF},
                                              {80, 0xFFBEC2FF},  {70, 0xFF9DA3FF}, {60, 0xFF7C84FF},
                                              {50, 0xFF5A64FF},  {40, 0xFF343DFF}, {30, 0xFF0000EF},
                                              {20, 0xFF0001AC},  {10, 0xFF00006E}, {0, 0xFF000000}};
        for (const auto& [tone, expected] : rows)
            QTest::addRow("tone %d", tone) << tone << expected;
    }
    void tonalPaletteOfBlue() {
        QFETCH(int, tone);
        QFETCH(quint32, expected);
        // Only hue and chroma go into the palette. The tone of the blue itself is dropped, because
        // each row asks for its own.
        const Hct blue = Hct::fromArgb(0xFF0000FF);
        QCOMPARE(hex(TonalPalette(blue.hue(), blue.chroma()).tone(tone)), hex(expected));
    }

    void solvedColoursKeepTheirTone() {
        for (double hue : {0.0, 27.0, 95.0, 200.0, 282.0})
            for (double tone : {4.0, 30.0, 50.0, 87.0, 98.0}) {
                // Chroma 60 does not exist in sRGB for some of these pairs, such as hue 282 at
                // tone 98. The solver must then give up chroma and not tone. Half a tone of slack
                // covers the steps of 8-bit channels.
                const Hct hct = Hct::from(hue, 60.0, tone);
                QVERIFY2(qAbs(hct.tone() - tone) < 0.5,
                         qPrintable(QStringLiteral("%1/%2").arg(hue).arg(tone)));
            }
    }

    // The default accent colour's scheme, pinned. Values were produced by this builder
    // and checked by hand: each chromatic role's HCT is the seed's hue at chroma 36
    // (or the gamut limit below it) and the role's tone; each grey is the sRGB grey of its CIE L* tone
    // (L* 98 → Y 94.92 → 0xF9, L* 6 → Y 0.66 → 0x13 and so on). The light primary
    // 0xFF006874 and its dark twin 0xFF82D3E0 are also what the Material 3 theme tools
    // give for this seed.
    void defaultSeedScheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("role");
        QTest::addColumn<quint32>("actual");
        QTest::addColumn<quint32>("expected");
        // Both schemes are built while the table is filled, and each row carries the computed
        // colour next to the expected one, so the test itself only compares.
        const ColorScheme light = ColorSchemeBuilder::build(kDefaultAccentColor, Brightness::Light);
        const ColorScheme dark = ColorSchemeBuilder::build(kDefaultAccentColor, Brightness::Dark);
        const auto row = [](const char* name, bool isDark, quint32 actual, quint32 expected) {
            QTest::newRow(name) << isDark << QString::fromLatin1(name) << actual << expected;
        };
        row("light primary", false, light.primary, 0xFF006874u);
        row("light onPrimary", false, light.onPrimary, 0xFFFFFFFFu);
        row("light primaryContainer", false, light.primaryContainer, 0xFF9EEFFDu);
        row("light surface", false, light.surface, 0xFFF9F9F9u);
        row("light surfaceContainerLow", false, light.surfaceContainerLow, 0xFFF3F3F3u);
        row("light surfaceContainer", false, light.surfaceContainer, 0xFFEEEEEEu);
        row("light surfaceContainerHigh", false, light.surfaceContainerHigh, 0xFFE8E8E8u);
        row("light onSurface", false, light.onSurface, 0xFF1B1B1Bu);
        row("light onSurfaceVariant", false, light.onSurfaceVariant, 0xFF474747u);
        row("light outline", false, light.outline, 0xFF777777u);
        row("dark primary", true, dark.primary, 0xFF82D3E0u);
        row("dark onPrimary", true, dark.onPrimary, 0xFF00363Du);
        row("dark primaryContainer", true, dark.primaryContainer, 0xFF004F58u);
        row("dark surface", true, dark.surface, 0xFF131313u);
        row("dark surfaceContainerLow", true, dark.surfaceContainerLow, 0xFF1B1B1Bu);
        row("dark surfaceContainer", true, dark.surfaceContainer, 0xFF1F1F1Fu);
        row("dark surfaceContainerHigh", true, dark.surfaceContainerHigh, 0xFF2A2A2Au);
        row("dark onSurface", true, dark.onSurface, 0xFFE2E2E2u);
        row("dark onSurfaceVariant", true, dark.onSurfaceVariant, 0xFFC6C6C6u);
        row("dark outline", true, dark.outline, 0xFF919191u);
    }
    void defaultSeedScheme() {
        QFETCH(quint32, actual);
        QFETCH(quint32, expected);
        QCOMPARE(hex(actual), hex(expected));
    }
    void primaryRolesKeepTheSeedHueAtTonalSpotChroma() {
        const double seedHue = Hct::fromArgb(kDefaultAccentColor).hue();
        for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
            const ColorScheme scheme = ColorSchemeBuilder::build(kDefaultAccentColor, b);
            for (const quint32 role : {scheme.primary, scheme.primaryContainer, scheme.inversePrimary}) {
                const Hct hct = Hct::fromArgb(role);
                // Rounding to 8-bit channels shifts the hue a little, hence two degrees of slack.
                // The plain difference relies on the seed being a cyan, far from the wrap at 360;
                // a red seed could fail here with a correct hue.
                QVERIFY2(qAbs(hct.hue() - seedHue) < 2.0, qPrintable(hex(role)));
                // Cyans at these tones run out of sRGB below chroma 36 (the red channel is 0);
                // the solver then keeps hue and tone and gives the most chroma there is.
                QVERIFY2(hct.chroma() < 36.5, qPrintable(hex(role)));
            }
            // The primary sits at tone 40 in the light scheme and at tone 80 in the dark one.
            const double tone = Hct::fromArgb(scheme.primary).tone();
            QVERIFY(qAbs(tone - (b == Brightness::Light ? 40.0 : 80.0)) < 0.5);
        }
    }

    // White neutral keys keep every surface a pure grey whatever the seed.
    void surfacesAreGreyForAnySeed_data() {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("default teal") << kDefaultAccentColor;
        QTest::newRow("red") << 0xFFFF0000u;
        QTest::newRow("violet") << 0xFF6750A4u;
        QTest::newRow("fallback blue") << kFallbackSystemAccentSeed;
    }
    void surfacesAreGreyForAnySeed() {
        QFETCH(quint32, seed);
        for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
            const ColorScheme s = ColorSchemeBuilder::build(seed, b);
            for (const quint32 role :
                 {s.surface, s.surfaceContainerLow, s.surfaceContainer, s.surfaceContainerHigh, s.onSurface,
                  s.onSurfaceVariant, s.outline, s.outlineVariant}) {
                // Equal channels mean a pure grey. How light the grey is does not matter to this
                // check.
                QVERIFY2(redOf(role) == greenOf(role) && greenOf(role) == blueOf(role),
                         qPrintable(hex(role)));
            }
            // Being grey is not enough: the surface must be the same grey as for the default seed,
            // 0xFFF9F9F9 in light and 0xFF131313 in dark.
            QCOMPARE(hex(s.surface), hex(ColorSchemeBuilder::build(kDefaultAccentColor, b).surface));
        }
    }

    void seedColorOrder_data() {
        QTest::addColumn<std::optional<quint32>>("chosen");
        QTest::addColumn<std::optional<quint32>>("accent");
        QTest::addColumn<quint32>("expected");
        // Both seeds are present and differ, so the result shows which one was taken. The
        // optionals are spelled out because a bare number would not have the type of the column.
        QTest::newRow("chosen wins") << std::optional<quint32>(0xFF112233)
                                     << std::optional<quint32>(0xFF445566) << 0xFF112233u;
        QTest::newRow("accent without choice")
            << std::optional<quint32>() << std::optional<quint32>(0xFF445566) << 0xFF445566u;
        QTest::newRow("default when neither")
            << std::optional<quint32>() << std::optional<quint32>() << kDefaultAccentColor;
    }
    void seedColorOrder() {
        QFETCH(std::optional<quint32>, chosen);
        QFETCH(std::optional<quint32>, accent);
        QFETCH(quint32, expected);
        QCOMPARE(ColorSchemeBuilder::seedColor(chosen, accent), expected);
    }

    void elevatedSurfaceBlendsEightPercentOfTheTint() {
        ColorScheme s;
        s.surface = 0xFFFFFFFF;
        // Black over white makes the share of the tint readable in each channel. 234.6 has to
        // round up to 235, which is 0xEB; cutting off the fraction would give 0xEA.
        s.surfaceTint = 0xFF000000;
        // 255 × 0.92 = 234.6
        QCOMPARE(hex(s.elevatedSurface()), hex(0xFFEBEBEB));
    }

    void lerpMovesEveryRoleAndSwitchesBrightnessAtTheEnd() {
        const ColorScheme light = ColorSchemeBuilder::build(kDefaultAccentColor, Brightness::Light);
        const ColorScheme dark = ColorSchemeBuilder::build(kDefaultAccentColor, Brightness::Dark);
        const ColorScheme half = ColorScheme::lerp(light, dark, 0.5);
        // Halfway the colours are already mixed but the brightness is still that of the first
        // scheme, so 0.5 is not the point where it switches.
        QCOMPARE(half.brightness, Brightness::Light);
        QCOMPARE(hex(half.surface), hex(lerpArgb(light.surface, dark.surface, 0.5)));
        QCOMPARE(hex(half.onSurfaceVariant),
                 hex(lerpArgb(light.onSurfaceVariant, dark.onSurfaceVariant, 0.5)));
        // At the ends whole schemes are compared, without tolerance: the interpolation has to land
        // exactly on the scheme it was given.
        QCOMPARE(ColorScheme::lerp(light, dark, 1.0), dark);
        QCOMPARE(ColorScheme::lerp(light, dark, 0.0), light);
    }
};

// The colour arithmetic needs no window or palette, so a core application is enough and the test
// runs without a display. The moc include below has to follow the class, which is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestColorScheme)
#include "tst_colorscheme.moc"
