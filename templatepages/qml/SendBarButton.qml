// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// A tile of the send page's bottom bar: a filled round icon button with its label below.
Item {
    id: tile

    property int codePoint: 0
    property string glyph: ""
    property string label: ""
    signal activated()

    width: 72
    height: 56 + labelText.implicitHeight + 4
    // A Tab stop of its own: Enter, Return or Space runs it.
    activeFocusOnTab: true
    Keys.onReturnPressed: tile.activated()
    Keys.onEnterPressed: tile.activated()
    Keys.onSpacePressed: tile.activated()

    Rectangle {
        id: circle
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56
        radius: 28
        color: Theme.dark ? Theme.primaryContainer : Theme.primary
        opacity: area.pressed ? 0.8 : 1
        // The focus ring of a tile reached by the keyboard.
        Rectangle {
            anchors.centerIn: parent
            width: parent.width + 6
            height: parent.height + 6
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
            visible: tile.activeFocus
        }
        Icon {
            anchors.centerIn: parent
            visible: tile.codePoint > 0
            codePoint: tile.codePoint
            size: 24
            color: Theme.dark ? Theme.onPrimaryContainer : Theme.onPrimary
        }
        Text {
            anchors.centerIn: parent
            visible: tile.codePoint === 0
            text: tile.glyph
            font.pixelSize: 24
            font.weight: Font.DemiBold
            color: Theme.dark ? Theme.onPrimaryContainer : Theme.onPrimary
        }
    }
    FittedLabel {
        id: labelText
        anchors.top: circle.bottom
        anchors.topMargin: 4
        width: parent.width
        text: tile.label
        color: Theme.onSurface
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        hoverEnabled: true
        onClicked: tile.activated()
    }
    ToolTip.visible: area.containsMouse
    ToolTip.delay: 600
    ToolTip.text: tile.label
    Accessible.role: Accessible.Button
    Accessible.name: tile.label
}
