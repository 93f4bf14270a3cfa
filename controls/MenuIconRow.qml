// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// The content of a menu entry: a 24-pixel icon box, 12 pixels, the label. With a
// colour both take it; otherwise they keep the menu's own colours.
Row {
    id: row

    property int icon: 0
    property string label
    property color color: "transparent"
    property color inheritedColor: Theme.onSurface
    readonly property bool hasColor: color.a > 0

    spacing: 12

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        codePoint: row.icon
        size: 24
        color: row.hasColor ? row.color : row.inheritedColor
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        color: row.hasColor ? row.color : row.inheritedColor
    }
}
