// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Controls

// The outlined box of the template inputs: radius 8, a 1 px border in the outline-variant
// colour, 1.5 px in the primary colour while focused, the error colours while the field is
// marked as missing (with a hover tint only then).
Rectangle {
    property bool focused: false
    property bool missing: false
    property bool hovered: false
    // The fill when the field is not marked; transparent for none.
    property color fill: Theme.surfaceContainerHighest

    readonly property color missingHover: Qt.tint(Theme.errorContainer,
        Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, Theme.dark ? 0.18 : 0.10))

    radius: 8
    color: missing ? (hovered ? missingHover : Theme.errorContainer) : fill
    border.width: focused ? 1.5 : 1
    border.color: missing ? Theme.error : (focused ? Theme.primary : Theme.outlineVariant)
}
