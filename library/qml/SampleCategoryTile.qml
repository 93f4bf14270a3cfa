// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.Library

// One catalogue category: its icon in its colour, the name with the number of its
// prompts, their titles, and the check mark of the selection. A tap toggles it, and so
// do Space and Return when it was reached by Tab (it shows a ring then).
AbstractButton {
    id: tile

    required property string categoryId
    required property string name
    required property int glyph
    required property color categoryColor
    required property int promptCount
    required property string titles
    required property bool selected
    property bool interactive: true
    signal toggled()

    focusPolicy: Qt.TabFocus
    padding: 0
    background: null
    onClicked: if (tile.interactive) tile.toggled()
    Accessible.name: tile.name

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: Rectangle {
        // qmllint enable deferred-property-id
        id: card
        objectName: "sampleCategoryTile"
        implicitHeight: content.implicitHeight + 24
        radius: 16
        color: tile.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) : Theme.surface
        border.width: tile.selected ? 2 : 1
        border.color: tile.selected ? Theme.primary : Theme.outlineVariant
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.color { ColorAnimation { duration: 200 } }

        // Only the pointer's shape: the button takes the clicks.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            cursorShape: tile.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
        FocusRing { control: tile; shapeRadius: card.radius }

        RowLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 44
                implicitHeight: 44
                radius: 12
                color: Qt.rgba(tile.categoryColor.r, tile.categoryColor.g, tile.categoryColor.b, 0.14)
                Icon {
                    anchors.centerIn: parent
                    codePoint: tile.glyph
                    size: 28
                    color: tile.categoryColor
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                // The name, and the number of its prompts as a small raised figure after it
                // (styled text has no superscript). Plain text: a name is not markup.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        objectName: "sampleTileName"
                        // Its own width while there is room, less (wrapped) when there is not;
                        // rounded up, as a line a fraction of a pixel too wide would wrap.
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth) + 1
                        text: tile.name
                        textFormat: Text.PlainText
                        font: Theme.titleMedium
                        color: Theme.onSurface
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "sampleTileCount"
                        Layout.alignment: Qt.AlignTop
                        text: tile.promptCount
                        textFormat: Text.PlainText
                        font: Theme.labelSmall
                        color: Theme.onSurfaceVariant
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: tile.titles
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }

            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 26
                implicitHeight: 26
                radius: 13
                color: tile.selected ? Theme.primary : "transparent"
                border.width: 2
                border.color: tile.selected ? Theme.primary : Theme.outline
                Behavior on color { ColorAnimation { duration: 200 } }
                Icon {
                    anchors.centerIn: parent
                    visible: tile.selected
                    codePoint: HomeIcons.check
                    size: 18
                    color: Theme.onPrimary
                }
            }
        }
    }
}
