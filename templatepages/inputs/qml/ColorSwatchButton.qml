// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.Templates

// One swatch of the colour picker's palette page: a 40 px square of its colour with a
// faint border, a check mark while it is the chosen one, a ring under its grid's keyboard cursor.
AbstractButton {
    id: swatch

    property color swatchColor: "white"
    property bool selected: false
    // Black or white: the check mark reads on the swatch.
    property color markColor: "black"
    // The keyboard cursor of its grid is on it.
    property bool cursor: false

    implicitWidth: 40
    implicitHeight: 40
    // Its grid is the Tab stop; the arrows move between the swatches.
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    background: Rectangle {
        radius: 4
        color: swatch.swatchColor
        border.width: swatch.cursor ? 2 : 1
        border.color: swatch.cursor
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
}
