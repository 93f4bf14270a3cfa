// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// One chip of a select or multi-select field: filled in the primary colour when selected,
// a muted label on an outline otherwise; the app's focus ring while it holds the keyboard
// cursor.
Rectangle {
    id: chip

    property string label: ""
    property bool selected: false
    property bool cursor: false
    signal tapped()

    readonly property color selectedFill: Theme.dark ? Theme.primaryContainer : Theme.primary
    readonly property color selectedText: Theme.dark ? Theme.onPrimaryContainer : Theme.onPrimary

    height: 32
    radius: 8
    color: selected ? selectedFill : (chipHover.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06) : "transparent")
    border.width: selected ? 0 : 1
    border.color: Theme.outlineVariant

    // Outside the chip with a gap, so it shows on a chip filled in the ring's own colour.
    FocusRing {
        objectName: "chipFocusRing"
        shapeRadius: chip.radius
        visible: chip.cursor
    }

    Text {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        text: chip.label
        font.family: Theme.bodyLarge.family
        font.pixelSize: Theme.bodyLarge.pixelSize
        font.weight: chip.selected ? Font.Normal : Font.Medium
        color: chip.selected ? chip.selectedText : Theme.onSurfaceMuted
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    HoverHandler { id: chipHover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: chip.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: chip.label
    Accessible.onPressAction: chip.tapped()
    Accessible.checkable: true
    Accessible.checked: chip.selected
}
