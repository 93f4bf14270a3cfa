// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls

// A counter of the sample library's header: the figure in bold, then its noun.
Rectangle {
    id: chip
    property string figure
    property string noun

    implicitWidth: label.implicitWidth + 28
    implicitHeight: 32
    radius: 16
    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.24)

    Label {
        id: label
        anchors.centerIn: parent
        textFormat: Text.StyledText
        text: "<b>" + chip.figure + "</b> " + chip.noun
        font: Theme.bodyMedium
        color: Theme.onSurface
    }
}
