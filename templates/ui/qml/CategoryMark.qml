// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App

// A category's mark in its colour; empty without a category.
Item {
    id: mark

    property var category: null
    property real size: 32

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.centerIn: parent
        visible: mark.category !== null && mark.category.color !== undefined
        width: mark.size * 0.75
        height: width
        radius: width / 2
        color: visible ? Qt.rgba(((mark.category.color >> 16) & 255) / 255, ((mark.category.color >> 8) & 255) / 255,
                                 (mark.category.color & 255) / 255, 1) : "transparent"
        border.width: 1
        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 138 / 255) : Qt.rgba(0, 0, 0, 66 / 255)
    }
}
