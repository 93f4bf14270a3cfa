// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import LanternWise.Controls

// A category's icon in its colour, with a thin outline that keeps light colours visible
// on a light page and dark ones on a dark page; empty without a category.
Item {
    id: mark

    property var category: null
    property real size: 32

    readonly property bool shown: category !== null && category !== undefined && category.color !== undefined
    readonly property color tint: shown ? Qt.rgba(((category.color >> 16) & 255) / 255, ((category.color >> 8) & 255) / 255,
                                                  (category.color & 255) / 255, 1)
                                        : "transparent"
    readonly property color outline: Theme.dark ? Qt.rgba(1, 1, 1, 138 / 255) : Qt.rgba(0, 0, 0, 66 / 255)

    implicitWidth: size
    implicitHeight: size

    // The outline: the glyph drawn a pixel around in the outline colour, under it.
    Repeater {
        model: mark.shown && mark.category.glyph > 0 ? [[-1, 0], [1, 0], [0, -1], [0, 1]] : []
        Icon {
            required property var modelData
            x: modelData[0]
            y: modelData[1]
            codePoint: mark.category.glyph
            size: mark.size
            color: mark.outline
        }
    }
    Icon {
        visible: mark.shown && mark.category.glyph > 0
        codePoint: visible ? mark.category.glyph : 0
        size: mark.size
        color: mark.tint
    }
    Rectangle {
        anchors.centerIn: parent
        visible: mark.shown && !(mark.category.glyph > 0)
        width: mark.size * 0.75
        height: width
        radius: width / 2
        color: mark.tint
        border.width: 1
        border.color: mark.outline
    }
}
