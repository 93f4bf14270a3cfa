// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.Controls

// Its child centred, with a 40-pixel neutral circle behind it while highlighted. The
// circle takes no input; the child handles its own taps.
Item {
    id: highlight

    property bool highlighted: false
    default property alias content: holder.data

    clip: true
    implicitWidth: Math.max(40, holder.childrenRect.width)
    implicitHeight: Math.max(40, holder.childrenRect.height)

    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        visible: highlight.highlighted
        color: Theme.surfaceContainerHighest
    }
    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
