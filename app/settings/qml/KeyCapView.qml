// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// A hotkey as a row of key caps. The caps come from the recorder (HotkeyRecorder.keyCaps
// or settingKeyCaps), which names the modifiers the way the platform does.
Row {
    id: view

    property var keyCaps: []

    spacing: 6

    Repeater {
        model: view.keyCaps
        delegate: Rectangle {
            objectName: "keyCap"
            required property string modelData
            implicitWidth: Math.max(capLabel.implicitWidth + 16, 32)
            implicitHeight: 32
            width: implicitWidth
            height: implicitHeight
            radius: 6
            color: Theme.surfaceContainerHighest
            border.color: Theme.outlineVariant
            border.width: 1

            Label {
                id: capLabel
                anchors.centerIn: parent
                text: parent.modelData
                font: Theme.labelLarge
                color: Theme.onSurface
            }
        }
    }
}
