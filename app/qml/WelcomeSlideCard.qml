// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.App
import LanternWise.Controls

// One slide: a raised card with a thin primary border, the icon on a tile, flexible
// space, the bold title and the muted text.
Item {
    id: card

    property int icon: 0
    property string title
    property string body

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 12
        anchors.bottomMargin: 36
        radius: 24
        color: Theme.surfaceContainerLow
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)

        // A soft shadow under the card.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: -6
            radius: parent.radius
            color: Theme.shadow
            opacity: Theme.dark ? 0.35 : 0.08
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 24
            anchors.bottomMargin: 20
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignLeft
                implicitWidth: 56
                implicitHeight: 56
                radius: 16
                color: Theme.primaryContainer
                Icon {
                    anchors.centerIn: parent
                    codePoint: card.icon
                    size: 28
                    color: Theme.onPrimaryContainer
                }
            }
            Item { Layout.fillHeight: true; Layout.minimumHeight: 32 }
            Label {
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: Theme.titleLarge.pixelSize
                font.bold: true
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Item { implicitHeight: 12 }
            Label {
                Layout.fillWidth: true
                text: card.body
                font: Theme.bodyMedium
                color: Theme.onSurfaceMuted
                wrapMode: Text.Wrap
            }
        }
    }
}
