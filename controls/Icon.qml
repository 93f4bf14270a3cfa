// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Controls

// One glyph of the icon font.
Text {
    property int codePoint: 0
    property real size: 24

    text: codePoint > 0 ? String.fromCodePoint(codePoint) : ""
    font.family: IconFont.family
    font.pixelSize: size
    color: Theme.onSurfaceVariant
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    // Glyphs are pictures: mirroring them would turn arrows the wrong way only where
    // the font has no mirrored form.
    LayoutMirroring.enabled: false
}
