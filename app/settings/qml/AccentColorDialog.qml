// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Settings
import LanternWise.Templates

// The accent colour dialog: the palette and the wheel of the colour pickers, each pick
// applied at once; "Cancel" puts the colour of the opening back, "OK", Escape and a tap
// outside keep the colour last applied. The palette tab has the keys as it opens.
Dialog {
    id: dialog
    objectName: "accentColorDialog"

    property var controller
    readonly property var texts: controller ? controller.texts : ({})
    // The dialog's own controller, made by the page's.
    readonly property AccentColorDialogController accent: controller ? controller.accentDialog : null
    readonly property ColorPickerModel picker: accent ? accent.picker : null
    readonly property Item defaultFocus: paletteTab

    parent: Overlay.overlay
    anchors.centerIn: parent
    // Popups live in the window's overlay, outside the root view's Material settings.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.surfaceContainerHigh
    background: PopupBackground { radius: 2; color: dialog.Material.dialogColor; elevation: 24 }
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    bottomPadding: 8
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    onClosed: destroy()

    // Ctrl+C copies the colour's code, Ctrl+V applies the colour on the clipboard — also
    // while the code field has the keys, which would otherwise paste into its text.
    function clipboardKeys(event) {
        // StandardKey comes from Qt Quick's plugin at run time, which Qt 6.4's qmllint does not see.
        // qmllint disable unqualified
        if (event.matches(StandardKey.Copy)) {
            dialog.picker.copyCode()
            event.accepted = true
        } else if (event.matches(StandardKey.Paste)) {
        // qmllint enable unqualified
            if (dialog.picker.pasteCode())
                code.text = dialog.picker.codeText
            event.accepted = true
        }
    }

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: Flickable {
        // qmllint enable deferred-property-id
        // The overlay is outside the root view's mirroring.
        LayoutMirroring.enabled: !Tr.leftToRight
        LayoutMirroring.childrenInherit: true
        implicitWidth: 258
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: 258
            spacing: 8
            Keys.onPressed: event => dialog.clipboardKeys(event)

            TabBar {
                id: tabs
                Layout.fillWidth: true
                background: null
                TabButton {
                    id: paletteTab
                    objectName: "accentPaletteTab"
                    text: dialog.texts.palette || ""
                }
                TabButton {
                    objectName: "accentCustomTab"
                    text: dialog.texts.custom || ""
                }
            }

            StackLayout {
                currentIndex: tabs.currentIndex
                Layout.fillWidth: true
                Column {
                    spacing: 8
                    ColorSwatchGrid {
                        objectName: "accentSwatchGrid"
                        picker: dialog.picker
                        items: dialog.picker.swatches
                        itemPrefix: "accentSwatch_"
                        showNames: true
                        anchors.horizontalCenter: parent.horizontalCenter
                        onChosen: index => dialog.picker.chooseSwatch(index)
                    }
                    ColorSwatchGrid {
                        objectName: "accentShadeGrid"
                        picker: dialog.picker
                        items: dialog.picker.shades
                        itemPrefix: "accentShade_"
                        anchors.horizontalCenter: parent.horizontalCenter
                        onChosen: index => dialog.picker.chooseShade(index)
                    }
                }
                // As high as the palette page, so that the tabs stay put: the wheel in its middle.
                Item {
                    implicitHeight: dialog.picker.wheelDiameter
                    ColorWheel {
                        objectName: "accentWheel"
                        picker: dialog.picker
                        anchors.centerIn: parent
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Rectangle {
                    width: 32; height: 32; radius: 16
                    color: dialog.picker.opaqueColor
                    border.width: 1; border.color: Theme.outline
                }
                TextField {
                    id: code
                    objectName: "accentCode"
                    Layout.fillWidth: true
                    font.family: "monospace"
                    selectByMouse: true
                    maximumLength: 16
                    Component.onCompleted: text = dialog.picker.codeText
                    Keys.onPressed: event => dialog.clipboardKeys(event)
                    // Enter applies a typed code; one that is no colour gives way to the current one.
                    onEditingFinished: {
                        if (!dialog.picker.applyCode(text))
                            text = dialog.picker.codeText
                    }
                    Connections {
                        target: dialog.picker
                        function onChanged() {
                            if (!code.activeFocus && code.text !== dialog.picker.codeText)
                                code.text = dialog.picker.codeText
                        }
                        function onPicked() {
                            if (code.text !== dialog.picker.codeText)
                                code.text = dialog.picker.codeText
                        }
                    }
                }
                ToolButton {
                    objectName: "accentCopy"
                    ToolTip.text: dialog.texts.copy || ""
                    ToolTip.visible: hovered || visualFocus
                    contentItem: Icon { codePoint: SettingsIcons.copy; size: 20 }
                    onClicked: dialog.picker.copyCode()
                }
            }

            Button {
                objectName: "dynamicColorButton"
                flat: true
                text: dialog.texts.dynamicColor || ""
                icon.width: 0
                contentItem: Row {
                    spacing: 8
                    Icon { codePoint: dialog.accent && dialog.accent.dynamicColor ? SettingsIcons.boxChecked : SettingsIcons.boxUnchecked; color: Theme.primary }
                    Label { text: dialog.texts.dynamicColor || ""; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                }
                onClicked: dialog.accent.toggleDynamic()
            }
        }
    }

    footer: DialogButtonBox {
        LayoutMirroring.enabled: !Tr.leftToRight
        LayoutMirroring.childrenInherit: true
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "accentCancel"
            flat: true
            text: dialog.texts.cancel || ""
            onClicked: { dialog.accent.cancel(); dialog.close() }
        }
        Button {
            objectName: "accentOk"
            flat: true
            text: dialog.texts.ok || ""
            onClicked: dialog.close()
        }
    }
}
