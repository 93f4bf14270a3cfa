// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import LanternWise.App
import LanternWise.Controls

// One mark per slide: the current one a wide primary pill, the others small dots.
Row {
    id: marks

    property int count: 0
    property int current: 0

    spacing: 8

    Repeater {
        model: parent.count
        Rectangle {
            required property int index
            readonly property bool active: index === marks.current
            width: active ? 24 : 8
            height: 8
            radius: 4
            color: active ? Theme.primary : Theme.outlineVariant
            Behavior on width { NumberAnimation { duration: 250 } }
            Behavior on color { ColorAnimation { duration: 250 } }
        }
    }
}
