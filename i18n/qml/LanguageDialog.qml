// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The language dialog: "System" and the 22 languages, each named in its own language;
// on the desktop the title row offers "Edit Translation". Choosing an item reports it;
// the page closes the dialog once the choice is applied. The list has the keys as it
// opens, on the chosen language: Up and Down move, Space and Return choose; the list is
// one Tab stop beside "Edit Translation" and "Cancel".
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
    readonly property Item defaultFocus: languageList
    // The entry the keyboard is on, by its tag: the names arrive after the first opening
    // and replace the items, which must not move it.
    property string keyedTag: selectedTag

    Material.theme: dark ? Material.Dark : Material.Light
    Material.accent: accent
    Material.background: surfaceColor
    // Its own surface: the style's is drawn through a shader effect, which Qt Quick's
    // software renderer leaves out, and the surface with it.
    background: Rectangle {
        radius: 2
        color: dialog.Material.dialogColor
        // A soft edge below it, in place of the style's shadow.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -1
            anchors.topMargin: 0
            anchors.bottomMargin: -3
            radius: 3
            color: Qt.rgba(0, 0, 0, 0.14)
        }
    }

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

    // Its parts are named by id, so Qt builds it at once rather than deferred.
    // qmllint disable deferred-property-id
    contentItem: ListView {
        // qmllint enable deferred-property-id
        id: languageList
        objectName: "languageList"
        activeFocusOnTab: true
        currentIndex: Math.max(0, dialog.items.findIndex(item => item.tag === dialog.keyedTag))
        highlightMoveDuration: 0
        // Up, Down, Home and End move the keyboard's entry; Space and Return on it choose.
        Keys.onPressed: event => {
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && currentItem) {
                dialog.chosen(dialog.items[currentIndex].tag)
                event.accepted = true
                return
            }
            const last = dialog.items.length - 1
            const to = event.modifiers !== Qt.NoModifier ? -1
                     : event.key === Qt.Key_Up ? Math.max(0, currentIndex - 1)
                     : event.key === Qt.Key_Down ? Math.min(last, currentIndex + 1)
                     : event.key === Qt.Key_Home ? 0
                     : event.key === Qt.Key_End ? last : -1
            if (to < 0)
                return
            dialog.keyedTag = dialog.items[to].tag
            positionViewAtIndex(currentIndex, ListView.Contain)
            if (currentItem)
                currentItem.forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        }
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
            // The list is the Tab stop; its current entry has the keys within it.
            focusPolicy: Qt.ClickFocus
            text: modelData.title
            checked: modelData.tag === dialog.selectedTag
            onClicked: dialog.chosen(modelData.tag)
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "languageCancel"
            flat: true
            text: dialog.cancelText
            onClicked: dialog.close()
        }
    }
}
