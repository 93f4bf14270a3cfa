// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.SyncImport

// Asks whether another account's data left on this device goes into the signed-in
// account: a plain "Discard" and an emphasised "Import". Escape or a press outside
// closes it without a choice.
Dialog {
    id: dialog
    objectName: "importLocalDataDialog"

    property bool answered: false
    // The emphasised answer has the keys: Return imports, Escape leaves the choice open.
    readonly property Item defaultFocus: importButton

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 560, 560)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 20
    title: ImportLocalData.title

    Material.background: Theme.surfaceContainerHigh
    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    header: Label {
        text: dialog.title
        font: Theme.headlineSmall
        color: Theme.onSurface
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 0
    }

    contentItem: Label {
        objectName: "importLocalDataMessage"
        text: ImportLocalData.message
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "importLocalDataDiscard"
            text: ImportLocalData.discardLabel
            flat: true
            onClicked: dialog.answer("discard")
        }
        Button {
            id: importButton
            objectName: "importLocalDataImport"
            text: ImportLocalData.importLabel
            highlighted: true
            background: ButtonBackground { control: importButton }
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            onClicked: dialog.answer("import")
        }
    }

    function answer(choice) {
        answered = true
        ImportLocalData.choose(choice)
    }

    function follow() {
        // The navigator gives the keys to Import as it opens, and back once it has closed.
        if (ImportLocalData.open && !visible)
            Navigator.openDialog(dialog)
        else if (!ImportLocalData.open && visible)
            close()
    }

    Connections {
        target: ImportLocalData
        function onChanged() { dialog.follow() }
    }

    onOpened: answered = false
    onClosed: if (!answered) ImportLocalData.choose("")

    // Made by its host when the question is first asked: it opens at once.
    Component.onCompleted: follow()
}
