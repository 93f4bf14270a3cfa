// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// The colour picker of colour fields: a palette page and a free-choice page (hue ring
// around a saturation/value square), the opacity when the field keeps it, and the colour
// code, which can be typed, copied and pasted. "OK" hands the colour over through
// chosen(); "Cancel", Escape and a press outside close without one.
Dialog {
    id: dialog
    objectName: "colorPickerDialog"

    property alias initialColor: picker.initialColor
    property alias showAlpha: picker.showAlpha
    readonly property alias picker: picker

    // 0xAARRGGBB.
    signal chosen(var argb)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    bottomPadding: 8
    // Popups live in the window's overlay, outside the root view's Material settings.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.surfaceContainerHigh

    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh
    }

    // The dark theme above would make the style dim the page with a light veil; the
    // app's other dialogs dim it dark in both themes.
    Overlay.modal: Rectangle { color: "#99303030" }

    ColorPickerModel { id: picker }

    // The keyboard starts on the page switch, whatever opened the dialog (opened by
    // Navigator.openDialog, which gives it the keys from the first frame).
    readonly property Item defaultFocus: paletteTab

    function confirm() {
        // Qt 6.4's qmllint knows no quint32 property (the colour's 0xAARRGGBB value).
        // qmllint disable type
        chosen(picker.currentColor)
        // qmllint enable type
        accept()
    }

    // Ctrl+C copies the whole code, Ctrl+V reads the clipboard as a colour.
    function clipboardKeys(event) {
        // StandardKey comes from Qt Quick's plugin at run time, which Qt 6.4's qmllint does not see.
        // qmllint disable unqualified
        if (event.matches(StandardKey.Copy)) {
            picker.copyCode()
            event.accepted = true
        } else if (event.matches(StandardKey.Paste)) {
        // qmllint enable unqualified
            picker.pasteCode()
            event.accepted = true
        }
    }

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 12
        Keys.onPressed: event => dialog.clipboardKeys(event)

        TabBar {
            id: tabs
            Layout.preferredWidth: 258
            background: null
            TabButton {
                id: paletteTab
                objectName: "colorPickerPaletteTab"
                text: Tr.text("settingsPickerPalette")
                focus: true
            }
            TabButton {
                objectName: "colorPickerCustomTab"
                text: Tr.text("settingsPickerCustom")
            }
        }

        StackLayout {
            currentIndex: tabs.currentIndex
            Layout.preferredWidth: 258

            Column {
                spacing: 12
                ColorSwatchGrid {
                    objectName: "colorSwatchGrid"
                    picker: dialog.picker
                    items: dialog.picker.swatches
                    anchors.horizontalCenter: parent.horizontalCenter
                    onChosen: index => dialog.picker.chooseSwatch(index)
                }
                ColorSwatchGrid {
                    objectName: "colorShadeGrid"
                    picker: dialog.picker
                    items: dialog.picker.shades
                    itemPrefix: "colorShade_"
                    anchors.horizontalCenter: parent.horizontalCenter
                    onChosen: index => dialog.picker.chooseShade(index)
                }
            }

            Item {
                implicitWidth: 258
                implicitHeight: picker.wheelDiameter
                ColorWheel {
                    picker: dialog.picker
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }
        }

        Slider {
            id: opacitySlider
            objectName: "colorPickerOpacity"
            visible: picker.showAlpha
            Layout.preferredWidth: 258
            from: 0
            to: 255
            stepSize: 1
            value: picker.alpha
            onMoved: picker.setAlpha(value)
            background: Rectangle {
                x: opacitySlider.leftPadding
                y: opacitySlider.topPadding + (opacitySlider.availableHeight - height) / 2
                width: opacitySlider.availableWidth
                height: 36
                radius: 18
                border.width: 1
                border.color: Theme.outlineVariant
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(picker.opaqueColor.r, picker.opaqueColor.g, picker.opaqueColor.b, 0) }
                    GradientStop { position: 1; color: picker.opaqueColor }
                }
            }
            handle: Rectangle {
                x: opacitySlider.leftPadding + opacitySlider.visualPosition * (opacitySlider.availableWidth - width)
                y: opacitySlider.topPadding + (opacitySlider.availableHeight - height) / 2
                width: 32
                height: 32
                radius: 16
                color: picker.color
                border.width: opacitySlider.activeFocus ? 3 : 2
                border.color: opacitySlider.activeFocus ? Theme.primary : Theme.outline
            }
        }

        TextField {
            id: code
            objectName: "colorPickerCode"
            Layout.preferredWidth: 258
            font.family: "monospace"
            font.pixelSize: 16
            horizontalAlignment: TextInput.AlignHCenter
            color: picker.contentColor
            selectByMouse: true
            maximumLength: 16
            background: Rectangle {
                radius: 8
                color: picker.opaqueColor
                border.width: code.activeFocus ? 2 : 1
                border.color: code.activeFocus ? Theme.primary : Theme.outlineVariant
            }
            ToolTip.visible: codeHover.hovered
            ToolTip.text: Tr.text("commonCopy")
            ToolTip.delay: 500
            HoverHandler { id: codeHover }
            Component.onCompleted: text = picker.codeText
            Keys.onPressed: event => dialog.clipboardKeys(event)
            // Enter applies a typed code; one that is no colour gives way to the current one.
            onEditingFinished: {
                if (!picker.applyCode(text))
                    text = picker.codeText
            }
            Connections {
                target: picker
                function onChanged() {
                    if (code.text !== picker.codeText)
                        code.text = picker.codeText
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "colorPickerCancel"
            flat: true
            font: Theme.labelLarge
            Material.foreground: Theme.primary
            text: Tr.text("commonCancel")
            onClicked: dialog.reject()
        }
        Button {
            objectName: "colorPickerOk"
            flat: true
            font: Theme.labelLarge
            Material.foreground: Theme.primary
            text: Tr.text("commonOk")
            onClicked: dialog.confirm()
        }
    }
}
