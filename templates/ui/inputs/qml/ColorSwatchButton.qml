// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.App
import LanternWise.Templates

// One swatch of the colour picker's palette page: a 40 px square of its colour with a
// faint border, a check mark while it is the chosen one, a focus ring for the keyboard.
AbstractButton {
    id: swatch

    property color swatchColor: "white"
    property bool selected: false
    // Black or white: the check mark reads on the swatch.
    property color markColor: "black"

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    background: Rectangle {
        radius: 4
        color: swatch.swatchColor
        border.width: swatch.visualFocus || swatch.activeFocus ? 2 : 1
        border.color: swatch.visualFocus || swatch.activeFocus
            ? Theme.primary
            : Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.5)
    }
    contentItem: Icon {
        codePoint: 0xE5CA
        size: 24
        color: swatch.markColor
        visible: swatch.selected
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
