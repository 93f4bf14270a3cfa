// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// Creates or edits a category: name, icon and colour; closes with the saved id.
AppPage {
    id: page
    objectName: "categoryDialog"

    property string categoryId: ""
    property bool showHint: false
    readonly property var body: PageLayout.computeBodyInsets(width)
    readonly property int gridWidth: dialog.gridWidth(body.width)

    CategoryDialogController {
        id: dialog
        categoryId: page.categoryId
        onSaved: id => page.close(id)
    }

    // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
    // qmllint disable type
    Component.onCompleted: if (showHint) Qt.callLater(() => Toasts.show(Tr.text("libraryAddCategoryFirst"), "", null, fab.reservedHeight + 8))
    // qmllint enable type

    PageTopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 2
        Label {
            anchors.fill: parent
            anchors.leftMargin: 8
            verticalAlignment: Text.AlignVCenter
            text: Tr.text(dialog.editing ? "categoryDialogEditTitle" : "categoryDialogNewTitle")
            font: Theme.titleLarge
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        onCloseClicked: page.close(undefined)
    }

    Flickable {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        contentHeight: form.height + fab.reservedHeight + 32
        clip: true

        Column {
            id: form
            x: page.body.left + (page.body.width - page.gridWidth) / 2
            width: page.gridWidth
            topPadding: 16 - nameField.labelRoom
            spacing: 8

            OutlinedTextField {
                id: nameField
                objectName: "categoryNameField"
                width: parent.width
                label: Tr.text("categoryDialogName")
                font: Theme.titleMedium
                text: dialog.name
                onTextEdited: dialog.name = text
                // Enter saves, as the save button does.
                onAccepted: if (!dialog.nameBlank && !dialog.saving) dialog.save()
                Component.onCompleted: forceActiveFocus()
            }
            Item { width: 1; height: 12 }
            Label { text: Tr.text("categoryDialogIcon"); font: Theme.titleMedium; color: Theme.onSurface }
            Flow {
                objectName: "iconGrid"
                width: parent.width
                Repeater {
                    model: dialog.icons
                    delegate: Item {
                        id: iconCell
                        required property var modelData
                        width: 44
                        height: 44
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 2
                            radius: 8
                            color: "transparent"
                            border.width: iconCell.modelData.value === dialog.selectedIcon ? 2 : 0
                            border.color: Theme.primary
                        }
                        Icon {
                            anchors.centerIn: parent
                            codePoint: iconCell.modelData.glyph
                            size: 32
                            // Qt 6.4's qmllint knows no qint64 property (the colour's 0xAARRGGBB value).
                            // qmllint disable type
                            color: Qt.rgba(((dialog.selectedColor >> 16) & 255) / 255, ((dialog.selectedColor >> 8) & 255) / 255,
                                           (dialog.selectedColor & 255) / 255, 1)
                            // qmllint enable type
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                parent.forceActiveFocus()
                                dialog.selectedIcon = iconCell.modelData.value
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 12 }
            Label { text: Tr.text("categoryDialogColor"); font: Theme.titleMedium; color: Theme.onSurface }
            Flow {
                objectName: "colorGrid"
                width: parent.width
                spacing: 4
                Repeater {
                    model: dialog.palette
                    delegate: Rectangle {
                        id: colorCell
                        required property var modelData
                        readonly property bool chosen: colorCell.modelData.value === dialog.selectedColor
                        width: 40
                        height: 40
                        radius: 20
                        color: colorCell.modelData.color
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? "white" : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.1)
                        Icon {
                            anchors.centerIn: parent
                            visible: parent.chosen
                            codePoint: HomeIcons.checked
                            color: "white"
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                parent.forceActiveFocus()
                                dialog.selectedColor = colorCell.modelData.value
                            }
                        }
                    }
                }
            }
        }
    }

    GradientFab {
        id: fab
        objectName: "categorySaveButton"
        text: Tr.text(dialog.editing ? "commonSave" : "commonCreate")
        actionEnabled: !dialog.nameBlank
        busy: dialog.saving
        onClicked: dialog.save()
    }
}
