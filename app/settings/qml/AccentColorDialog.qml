// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.App
import LanternWise.Settings

// The accent colour dialog: every pick is applied at once; "Cancel" puts the colour of
// the opening back, "OK" and a tap outside keep the colour last applied.
Dialog {
    id: dialog
    objectName: "accentColorDialog"

    property var controller
    readonly property var texts: controller ? controller.texts : ({})
    readonly property color current: controller ? controller.accentColor : "#0097A7"

    // The nineteen Material primary swatches (500 shades), then black and white.
    readonly property var swatches: ["#F44336", "#E91E63", "#9C27B0", "#673AB7", "#3F51B5", "#2196F3", "#03A9F4",
        "#00BCD4", "#009688", "#4CAF50", "#8BC34A", "#CDDC39", "#FFEB3B", "#FFC107", "#FF9800", "#FF5722",
        "#795548", "#9E9E9E", "#607D8B", "#000000", "#FFFFFF"]
    property color chosenSwatch: swatches[0]

    parent: Overlay.overlay
    anchors.centerIn: parent
    // Popups live in the window's overlay, outside the root view's Material settings.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.surfaceContainerHigh
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 24 : 300, 300)
    onClosed: destroy()

    function apply(c) { controller.pickAccentColor(c) }
    function shades(base) {
        const out = []
        for (const f of [1.6, 1.3, 1.0, 0.8, 0.6])
            out.push(f >= 1 ? Qt.lighter(base, f) : Qt.darker(base, 1 / f))
        return out
    }

    // Ctrl+C copies the colour's code, Ctrl+V applies the colour on the clipboard — also
    // while the code field has the keys, which would otherwise paste into its text.
    function clipboardKeys(event) {
        if (event.matches(StandardKey.Copy)) {
            dialog.controller.copyToClipboard(code.text)
            event.accepted = true
        } else if (event.matches(StandardKey.Paste)) {
            const c = dialog.controller.parseColorCode(dialog.controller.clipboardText())
            if (c.valid) {
                dialog.apply(c)
                code.text = Qt.binding(() => dialog.controller ? dialog.controller.colorCode(dialog.current) : "")
            }
            event.accepted = true
        }
    }

    contentItem: ColumnLayout {
        width: 258
        spacing: 8
        focus: true
        Keys.onPressed: event => dialog.clipboardKeys(event)
        TabBar {
            id: tabs
            Layout.fillWidth: true
            TabButton { text: dialog.texts.palette || "" }
            TabButton { text: dialog.texts.custom || "" }
        }
        StackLayout {
            currentIndex: tabs.currentIndex
            Layout.fillWidth: true
            Column {
                spacing: 8
                Grid {
                    columns: 6
                    spacing: 4
                    Repeater {
                        model: dialog.swatches
                        delegate: Rectangle {
                            required property string modelData
                            width: 36; height: 36; radius: 18
                            color: modelData
                            border.width: Qt.colorEqual(dialog.current, modelData) ? 3 : 1
                            border.color: Theme.outline
                            MouseArea { anchors.fill: parent; onClicked: { dialog.chosenSwatch = parent.color; dialog.apply(parent.color) } }
                        }
                    }
                }
                Row {
                    spacing: 4
                    Repeater {
                        model: dialog.shades(dialog.chosenSwatch)
                        delegate: Rectangle {
                            required property color modelData
                            width: 36; height: 24; radius: 4
                            color: modelData
                            border.width: 1; border.color: Theme.outline
                            MouseArea { anchors.fill: parent; onClicked: dialog.apply(parent.color) }
                        }
                    }
                }
            }
            Column {
                spacing: 4
                Slider { id: hue; width: 250; from: 0; to: 1; value: Math.max(0, dialog.current.hsvHue)
                    onMoved: dialog.apply(Qt.hsva(value, sat.value, val.value, 1)) }
                Slider { id: sat; width: 250; from: 0; to: 1; value: dialog.current.hsvSaturation
                    onMoved: dialog.apply(Qt.hsva(hue.value, value, val.value, 1)) }
                Slider { id: val; width: 250; from: 0; to: 1; value: dialog.current.hsvValue
                    onMoved: dialog.apply(Qt.hsva(hue.value, sat.value, value, 1)) }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Rectangle { width: 32; height: 32; radius: 16; color: dialog.current; border.width: 1; border.color: Theme.outline }
            TextField {
                id: code
                objectName: "accentCode"
                Layout.fillWidth: true
                text: dialog.controller ? dialog.controller.colorCode(dialog.current) : ""
                Keys.onPressed: event => dialog.clipboardKeys(event)
                onEditingFinished: {
                    const c = dialog.controller.parseColorCode(text)
                    if (c.valid) dialog.apply(c)
                }
            }
            ToolButton {
                ToolTip.text: dialog.texts.copy || ""
                ToolTip.visible: hovered
                contentItem: Icon { codePoint: SettingsIcons.copy; size: 20 }
                onClicked: dialog.controller.copyToClipboard(code.text)
            }
        }
        Button {
            objectName: "dynamicColorButton"
            flat: true
            text: dialog.texts.dynamicColor || ""
            icon.width: 0
            contentItem: Row {
                spacing: 8
                Icon { codePoint: dialog.controller && dialog.controller.dynamicColor ? SettingsIcons.boxChecked : SettingsIcons.boxUnchecked; color: Theme.primary }
                Label { text: dialog.texts.dynamicColor || ""; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: dialog.controller.toggleDynamicColor()
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "accentCancel"
            flat: true
            text: dialog.texts.cancel || ""
            onClicked: { dialog.controller.cancelAccentDialog(); dialog.close() }
        }
        Button {
            objectName: "accentOk"
            flat: true
            text: dialog.texts.ok || ""
            onClicked: dialog.close()
        }
    }
}
