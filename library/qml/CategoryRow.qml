// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.App
import LanternWise.I18n
import LanternWise.Library

// One live category: its icon in its colour, the name with the live prompt count, and
// edit and delete in view mode, a check box in select mode, or (in a reorder group)
// the group toggle and the drag handle.
Item {
    id: row

    required property var home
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

    implicitHeight: 64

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
            Label {
                Layout.fillWidth: true
                textFormat: Text.RichText
                text: row.name.replace(/&/g, "&amp;").replace(/</g, "&lt;")
                      + " <sup><font color=\"" + Theme.onSurfaceMuted + "\">" + row.count + "</font></sup>"
                font: Theme.titleLarge
                color: Theme.onSurface
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
            }
            IconButton {
                visible: !row.selectMode && !row.inGroup
                codePoint: HomeIcons.edit
                tip: Tr.text("categoryDialogEditTitle")
                onClicked: row.home.editCategory(row.categoryId)
            }
            IconButton {
                objectName: "deleteCategoryButton"
                visible: !row.selectMode && !row.inGroup
                codePoint: HomeIcons.trashCan
                iconColor: Theme.error
                tip: Tr.text("commonDelete")
                onClicked: row.home.deleteCategoryFromRow(row.categoryId)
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
