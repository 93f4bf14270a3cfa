// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import LanternWise.Controls

// The keyboard focus of a custom-drawn control: a 2-pixel ring in the theme's primary
// colour, a 2-pixel gap outside the control's shape (so it reads on a filled button as on
// the page), shown while the control has the focus from the keyboard (Tab), not after a
// click. Placed in the control's background or in the control itself, which it rings.
Rectangle {
    // The control whose visual focus shows.
    property T.Control control: null
    // The corner radius of the shape it rings.
    property real shapeRadius: 0
    readonly property real gap: 2

    anchors.fill: parent
    anchors.margins: -(gap + border.width)
    radius: shapeRadius > 0 ? shapeRadius + gap + border.width : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
    visible: control !== null && control.visualFocus === true
}
