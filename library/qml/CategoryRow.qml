// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// One live category: its icon in its colour, the name with the live prompt count, and
// edit and delete in view mode, a check box in select mode, or (in a reorder group)
// the group toggle and the drag handle.
Item {
    id: row

    required property HomeController home
    required property string categoryId
    required property string name
    required property var categoryColor
    required property int glyph
    required property int count
    property bool selected: false
    property bool selectMode: false
    property bool inGroup: false
    property bool expanded: false
    property bool canExpand: true
    signal tapped()
    signal longPressed()
    // The drag handle: pressed, moved (scene y) and released.
    signal handlePressed(real sceneY)
    signal handleMoved(real sceneY)
    signal handleReleased()

    // Two lines of a long name make the row taller than its usual 64 px.
    implicitHeight: Math.max(64, nameLabel.implicitHeight + 24)

    Rectangle {
        objectName: "categoryRow"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.bottomMargin: 8
        radius: 16
        color: row.selected ? Theme.primaryContainer : Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, Theme.dark ? 0.3 : 0.4)

        MouseArea {
            anchors.fill: parent
            onClicked: row.tapped()
            onPressAndHold: row.longPressed()
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            spacing: 8

            Icon {
                codePoint: row.glyph
                size: 28
                color: row.categoryColor
            }
            // The name in at most two lines, elided, with the prompt count raised after
            // its end. Plain text: rich text would ignore the line limit.
            Item {
                Layout.fillWidth: true
                // Any width it is given: the name's own length must never push the
                // buttons out of the row.
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                Label {
                    id: nameLabel
                    objectName: "categoryRowName"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    // The name's width on one line, measured apart: a wrapping label's own
                    // implicit width follows the width it is given.
                    width: Math.min(Math.ceil(nameWidth.advanceWidth) + 1, parent.width - countLabel.implicitWidth - 4)
                    text: row.name
                    textFormat: Text.PlainText
                    font: Theme.titleLarge
                    color: Theme.onSurface
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                }
                TextMetrics {
                    id: nameWidth
                    font: nameLabel.font
                    text: row.name
                }
                Label {
                    id: countLabel
                    anchors.left: nameLabel.right
                    anchors.leftMargin: 2
                    anchors.top: nameLabel.top
                    text: row.count
                    textFormat: Text.PlainText
                    font: Theme.labelSmall
                    color: Theme.onSurfaceMuted
                }
            }
            IconButton {
                visible: !row.selectMode && !row.inGroup
                codePoint: HomeIcons.edit
                tip: Tr.text("categoryDialogEditTitle")
                onClicked: row.home.actions.editCategory(row.categoryId)
            }
            IconButton {
                objectName: "deleteCategoryButton"
                visible: !row.selectMode && !row.inGroup
                codePoint: HomeIcons.trashCan
                iconColor: Theme.error
                tip: Tr.text("commonDelete")
                onClicked: row.home.actions.deleteCategoryFromRow(row.categoryId)
            }
            IconButton {
                visible: row.selectMode
                codePoint: row.selected ? HomeIcons.boxChecked : HomeIcons.boxUnchecked
                iconColor: row.selected ? Theme.primary : Theme.onSurfaceVariant
                onClicked: row.tapped()
            }
            IconButton {
                visible: row.inGroup && row.canExpand
                codePoint: HomeIcons.chevron
                rotation: row.expanded ? 90 : 0
                tip: Tr.text(row.expanded ? "libraryCollapse" : "libraryExpand")
                onClicked: row.tapped()
                Behavior on rotation { NumberAnimation { duration: 375; easing.type: Easing.InOutCubic } }
            }
            Item {
                visible: row.inGroup
                Layout.preferredWidth: 48
                Layout.fillHeight: true
                Icon {
                    anchors.centerIn: parent
                    codePoint: HomeIcons.rowHandle
                    color: Theme.onSurfaceVariant
                }
                MouseArea {
                    objectName: "groupDragHandle"
                    anchors.fill: parent
                    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                    preventStealing: true
                    onPressed: mouse => row.handlePressed(mapToItem(null, mouse.x, mouse.y).y)
                    onPositionChanged: mouse => row.handleMoved(mapToItem(null, mouse.x, mouse.y).y)
                    onReleased: row.handleReleased()
                    onCanceled: row.handleReleased()
                }
            }
        }
    }
}
