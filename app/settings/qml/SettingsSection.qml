// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.App

// A card with the section title and its rows, aligned to the start edge.
Pane {
    id: card

    required property var section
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
            objectName: "sectionTitle_" + card.section.key
            x: 16
            width: parent.width - 32
            topPadding: 14
            bottomPadding: 4
            text: card.section.title
            font: Theme.labelLarge
            color: Theme.primary
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: card.section.rows
            delegate: SettingsRow {
                required property var modelData
                width: card.availableWidth
                row: modelData
                controller: card.controller
                onTapped: card.rowTapped(modelData)
            }
        }
    }
}
