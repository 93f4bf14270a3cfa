// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The language dialog: "System" and the 22 languages, each named in its own language;
// on the desktop the title row offers "Edit Translation". Choosing an item reports it;
// the page closes the dialog once the choice is applied.
Dialog {
    id: dialog
    objectName: "languageDialog"

    // [{ tag, title }]; tag "" follows the system.
    property var items: []
    property string selectedTag
    property string exportTooltip
    property string cancelText
    property bool showExport: false
    property string iconFamily
    // The colours of the application's theme (popups live outside the root view).
    property bool dark: false
    property color accent: Material.accent
    property color surfaceColor: Material.background

    Material.theme: dark ? Material.Dark : Material.Light
    Material.accent: accent
    Material.background: surfaceColor

    signal chosen(string tag)
    signal exportClicked()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width - 32 : 320, 360)
    height: Math.min(parent ? parent.height - 48 : 560, 560)
    onClosed: destroy()

    header: RowLayout {
        Label {
            Layout.fillWidth: true
            Layout.margins: 20
            text: dialog.title
            font.pixelSize: 22
        }
        ToolButton {
            objectName: "editTranslationButton"
            visible: dialog.showExport
            Layout.rightMargin: 12
            text: String.fromCodePoint(0xE8E2)
            font.family: dialog.iconFamily
            font.pixelSize: 22
            ToolTip.text: dialog.exportTooltip
            ToolTip.visible: hovered
            onClicked: dialog.exportClicked()
        }
    }

    contentItem: ListView {
        objectName: "languageList"
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // 23 entries never fit: the bar shows that there is more, and can be dragged.
        ScrollBar.vertical: ScrollBar {
            objectName: "languageScrollBar"
            policy: ScrollBar.AlwaysOn
        }
        model: dialog.items
        delegate: RadioDelegate {
            required property var modelData
            objectName: "language_" + (modelData.tag || "system")
            width: ListView.view.width
            text: modelData.title
            checked: modelData.tag === dialog.selectedTag
            onClicked: dialog.chosen(modelData.tag)
        }
    }

    footer: DialogButtonBox {
        Button {
            flat: true
            text: dialog.cancelText
            onClicked: dialog.close()
        }
    }
}
