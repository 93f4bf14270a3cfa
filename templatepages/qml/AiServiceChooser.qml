// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n

// The AI service chooser: every service with a check box that puts it on the bottom bar; a
// tap on a row closes the sheet with that service's name, and the page sends to it.
SheetPanel {
    id: sheet
    objectName: "aiServiceChooser"
    title: Tr.text("settingsAiServices")
    maxWidth: 440
    contentPadding: 0

    property var controller: null
    // The keys start on the first service.
    defaultFocus: services.count > 0 ? services.itemAt(0) : null

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 0
        Item { Layout.preferredHeight: 16 }
        Repeater {
            id: services
            model: sheet.controller ? sheet.controller.chooserServices : []
            delegate: ItemDelegate {
                id: row
                required property var modelData
                objectName: "chooserRow_" + modelData.name
                Layout.fillWidth: true
                onClicked: sheet.done(modelData.name)
                contentItem: RowLayout {
                    spacing: 16
                    Rectangle {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        radius: 16
                        color: Theme.primaryContainer
                        Text {
                            anchors.centerIn: parent
                            text: row.modelData.mark
                            font.weight: Font.DemiBold
                            color: Theme.onPrimaryContainer
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.name
                        font: Theme.bodyLarge
                        color: Theme.onSurface
                    }
                    CheckBox {
                        objectName: "chooserCheck_" + row.modelData.name
                        checked: row.modelData.enabled
                        // The sheet lives in the window's overlay, outside the root view's
                        // Material settings: without these the box is drawn in the style's
                        // own accent, and its empty outline is dark on the dark theme. Set
                        // here, not on the sheet, so its veil stays the app's dark one.
                        Material.theme: Theme.dark ? Material.Dark : Material.Light
                        Material.accent: Theme.primary
                        onToggled: sheet.controller.setServiceEnabled(row.modelData.name, checked)
                    }
                }
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.text("sendUseCopyOrShare")
            font: Theme.labelSmall
            color: Theme.onSurfaceMuted
        }
    }
}
