// SPDX-License-Identifier: MIT
import QtQuick
import LanternWise.App
import LanternWise.Controls

// The short mark of a language, always written left to right.
Rectangle {
    property string text

    implicitWidth: 28
    implicitHeight: 28
    radius: 6
    color: Theme.primary

    Text {
        anchors.centerIn: parent
        text: parent.text
        color: Theme.onPrimary
        font.bold: true
        font.pixelSize: parent.text.length === 1 ? 16 : 11
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        LayoutMirroring.enabled: false
    }
}
