// SPDX-License-Identifier: MIT
// Every pair of colour roles the views draw text or a focus mark with reads well enough,
// for the default accent and every accent the picker offers, light and dark: body text
// at least 4.5:1 against what it stands on, a focus ring at least 3:1 (WCAG 2.1).
#include "controls/theme/ColorMath.h"
#include "controls/theme/ColorSchemeBuilder.h"
#include "templatepages/inputs/ColorPalette.h"

#include <QTest>

#include <algorithm>

using namespace lw;

namespace {

// Drops the alpha byte and pads to six digits, so 0xFF00000A reads "#00000A" in a failure message.
QString hex(quint32 argb) {
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

// WCAG's relative luminance. The weights add up to 1, so the result runs from 0 for black to 1 for
// white. Alpha is ignored, so the colours are taken as opaque.
double luminance(quint32 argb) {
    // linearized() is on a 0..100 scale.
    return (0.2126 * color::linearized(color::redOf(argb)) +
            0.7152 * color::linearized(color::greenOf(argb)) +
            0.0722 * color::linearized(color::blueOf(argb))) /
           100.0;
}

double contrast(quint32 a, quint32 b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Holds pointers to members, not colours, so one fixed table can be applied to the scheme built
// for each seed and brightness. A new role pair needs only a new table line.
struct Pair {
    const char* what;
    quint32 ColorScheme::*foreground;
    quint32 ColorScheme::*background;
};

// Text: the roles and the surfaces the pages, cards, dialogs and filled controls use.
const Pair kTextPairs[] = {
    {"page text", &ColorScheme::onSurface, &ColorScheme::surface},
    {"settings card text", &ColorScheme::onSurface, &ColorScheme::surfaceContainerLow},
    {"settings card subtitle", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainerLow},
    {"settings card title and links", &ColorScheme::primary, &ColorScheme::surfaceContainerLow},
    {"dialog text", &ColorScheme::onSurface, &ColorScheme::surfaceContainerHigh},
    {"dialog hint", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainerHigh},
    {"dialog text button", &ColorScheme::primary, &ColorScheme::surfaceContainerHigh},
    {"dialog error message", &ColorScheme::error, &ColorScheme::surfaceContainerHigh},
    {"key cap", &ColorScheme::onSurface, &ColorScheme::surfaceContainerHighest},
    {"filled button", &ColorScheme::onPrimary, &ColorScheme::primary},
    {"primary container", &ColorScheme::onPrimaryContainer, &ColorScheme::primaryContainer},
    {"secondary container", &ColorScheme::onSecondaryContainer, &ColorScheme::secondaryContainer},
    {"tertiary container", &ColorScheme::onTertiaryContainer, &ColorScheme::tertiaryContainer},
    {"danger row", &ColorScheme::error, &ColorScheme::surfaceContainerLow},
    {"error toast", &ColorScheme::onError, &ColorScheme::error},
    {"error container", &ColorScheme::onErrorContainer, &ColorScheme::errorContainer},
    {"inverse (toast)", &ColorScheme::onInverseSurface, &ColorScheme::inverseSurface},
};

// The focus ring (FocusRing.qml, the primary colour) against what lies around it.
const Pair kFocusPairs[] = {
    {"ring on the page", &ColorScheme::primary, &ColorScheme::surface},
    {"ring on a settings card", &ColorScheme::primary, &ColorScheme::surfaceContainerLow},
    {"ring in a dialog", &ColorScheme::primary, &ColorScheme::surfaceContainerHigh},
};

} // namespace

class TestThemeContrast : public QObject {
    Q_OBJECT

  private slots:
    void rolesReadOnTheirSurfaces_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("dark");
        // The default accent goes first, followed by the picker's swatches. Each seed gives two
        // rows, so a colour added to the palette is tested in light and dark without a change
        // here.
        QList<QPair<QString, quint32>> seeds{{QStringLiteral("default"), kDefaultAccentColor}};
        for (const ColorSwatch& swatch : colorPalette())
            seeds.append({swatch.name, swatch.primary});
        for (const auto& [name, seed] : seeds) {
            QTest::addRow("%s light", qPrintable(name)) << seed << false;
            QTest::addRow("%s dark", qPrintable(name)) << seed << true;
        }
    }
    void rolesReadOnTheirSurfaces() {
        QFETCH(quint32, seed);
        QFETCH(bool, dark);
        const ColorScheme scheme =
            ColorSchemeBuilder::build(seed, dark ? Brightness::Dark : Brightness::Light);
        // Failures are collected and reported together at the end, because stopping at the first
        // would hide the other pairs that are too faint in the same scheme.
        QStringList failures;
        const auto check = [&](const Pair& pair, double least) {
            const quint32 fg = scheme.*pair.foreground;
            const quint32 bg = scheme.*pair.background;
            const double ratio = contrast(fg, bg);
            // The unrounded ratio is compared, while the message shows two decimals: 4.496 fails
            // against 4.5 although it is printed as 4.50:1.
            if (ratio < least)
                failures << QStringLiteral("%1: %2 on %3 is %4:1")
                                .arg(QLatin1String(pair.what), hex(fg), hex(bg))
                                .arg(ratio, 0, 'f', 2);
        };
        // Text and focus marks differ only in the least ratio they must reach; the ring is a
        // graphic and gets the lower one.
        for (const Pair& pair : kTextPairs)
            check(pair, 4.5);
        for (const Pair& pair : kFocusPairs)
            check(pair, 3.0);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    }

    // The measure itself, on the figures WCAG's own examples give.
    void contrastOfKnownPairs() {
        // Ratios are compared in whole hundredths, so the last floating-point digits do not
        // matter: 21:1 becomes 2100.
        QCOMPARE(qRound(contrast(0xFF000000u, 0xFFFFFFFFu) * 100), 2100);
        // Two light greys that nearly match, about 1.146:1, rounded to 115. Black on white alone
        // would hardly notice a wrong linearisation, since both ends of the scale stay put.
        QCOMPARE(qRound(contrast(0xFFE4E4E4u, 0xFFF3F3F3u) * 100), 115);
    }
};

// The colours are computed, not drawn, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestThemeContrast)
#include "tst_themecontrast.moc"
