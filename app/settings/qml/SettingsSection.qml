// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls

// A card with the section title and its rows, aligned to the start edge.
Pane {
    id: card

    // The roles of the section model.
    required property string sectionKey
    required property string sectionTitle
    required property var rows
    property var controller
    signal rowTapped(var row)

    padding: 0
    Material.elevation: 1
    background: Rectangle {
        radius: 12
        color: Theme.surfaceContainerLow
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
    }

    Column {
        width: card.availableWidth
        Label {
            objectName: "sectionTitle_" + card.sectionKey
            x: 16
            width: parent.width - 32
            topPadding: 14
            bottomPadding: 4
            text: card.sectionTitle
            font: Theme.labelLarge
            color: Theme.primary
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: card.rows
            delegate: SettingsRow {
                width: card.availableWidth
                controller: card.controller
                onTapped: card.rowTapped(row)
            }
        }
    }
}
