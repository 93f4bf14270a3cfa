// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import LanternWise.App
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

    ColorPickerModel { id: picker }

    // The keyboard starts on the page switch, whatever opened the dialog.
    onOpened: paletteTab.forceActiveFocus(Qt.TabFocusReason)

    function confirm() {
        chosen(picker.currentColor)
        accept()
    }

    // Ctrl+C copies the whole code, Ctrl+V reads the clipboard as a colour.
    function clipboardKeys(event) {
        if (event.matches(StandardKey.Copy)) {
            picker.copyCode()
            event.accepted = true
        } else if (event.matches(StandardKey.Paste)) {
            picker.pasteCode()
            event.accepted = true
        }
    }

    contentItem: ColumnLayout {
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
                // One Tab stop; the arrows move the cursor, Space or Enter chooses.
                FocusScope {
                    id: swatchGrid
                    objectName: "colorSwatchGrid"
                    property int cursor: 0
                    readonly property int count: picker.swatches.length
                    width: 5 * 40 + 4 * 4
                    height: childrenRect.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    activeFocusOnTab: true
                    Keys.onLeftPressed: cursor = picker.gridStep(cursor, count, -1, 0)
                    Keys.onRightPressed: cursor = picker.gridStep(cursor, count, 1, 0)
                    Keys.onUpPressed: cursor = picker.gridStep(cursor, count, 0, -1)
                    Keys.onDownPressed: cursor = picker.gridStep(cursor, count, 0, 1)
                    Keys.onSpacePressed: picker.chooseSwatch(cursor)
                    Keys.onReturnPressed: picker.chooseSwatch(cursor)
                    Keys.onEnterPressed: picker.chooseSwatch(cursor)
                    Flow {
                        // Five swatches a row, centred under the page switch.
                        width: parent.width
                        spacing: 4
                        Repeater {
                            model: picker.swatches
                            delegate: ColorSwatchButton {
                                required property var modelData
                                required property int index
                                objectName: "colorSwatch_" + modelData.name
                                swatchColor: modelData.color
                                selected: modelData.selected
                                markColor: modelData.markColor
                                cursor: swatchGrid.activeFocus && swatchGrid.cursor === index
                                onClicked: {
                                    swatchGrid.cursor = index
                                    picker.chooseSwatch(index)
                                }
                            }
                        }
                    }
                }
                // One Tab stop; the arrows move the cursor, Space or Enter chooses.
                FocusScope {
                    id: shadeGrid
                    objectName: "colorShadeGrid"
                    property int cursor: 0
                    readonly property int count: picker.shades.length
                    width: 5 * 40 + 4 * 4
                    height: childrenRect.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    activeFocusOnTab: true
                    Keys.onLeftPressed: cursor = picker.gridStep(cursor, count, -1, 0)
                    Keys.onRightPressed: cursor = picker.gridStep(cursor, count, 1, 0)
                    Keys.onUpPressed: cursor = picker.gridStep(cursor, count, 0, -1)
                    Keys.onDownPressed: cursor = picker.gridStep(cursor, count, 0, 1)
                    Keys.onSpacePressed: picker.chooseShade(cursor)
                    Keys.onReturnPressed: picker.chooseShade(cursor)
                    Keys.onEnterPressed: picker.chooseShade(cursor)
                    Flow {
                        // Five swatches a row, centred under the page switch.
                        width: parent.width
                        spacing: 4
                        Repeater {
                            model: picker.shades
                            delegate: ColorSwatchButton {
                                required property var modelData
                                required property int index
                                objectName: "colorShade_" + modelData.name
                                swatchColor: modelData.color
                                selected: modelData.selected
                                markColor: modelData.markColor
                                cursor: shadeGrid.activeFocus && shadeGrid.cursor === index
                                onClicked: {
                                    shadeGrid.cursor = index
                                    picker.chooseShade(index)
                                }
                            }
                        }
                    }
                }
            }

            Item {
                implicitWidth: 258
                implicitHeight: picker.wheelDiameter
                Item {
                    id: wheel
                    objectName: "colorWheel"
                    width: picker.wheelDiameter
                    height: picker.wheelDiameter
                    anchors.horizontalCenter: parent.horizontalCenter

                    Shape {
                        anchors.fill: parent
                        ShapePath {
                            fillRule: ShapePath.OddEvenFill
                            strokeColor: ring.activeFocus ? Theme.primary : Theme.outline
                            strokeWidth: ring.activeFocus ? 2 : 1
                            fillGradient: ConicalGradient {
                                centerX: picker.wheelDiameter / 2
                                centerY: picker.wheelDiameter / 2
                                angle: 0
                                GradientStop { position: 0 / 6; color: "#FF0000" }
                                GradientStop { position: 1 / 6; color: "#FFFF00" }
                                GradientStop { position: 2 / 6; color: "#00FF00" }
                                GradientStop { position: 3 / 6; color: "#00FFFF" }
                                GradientStop { position: 4 / 6; color: "#0000FF" }
                                GradientStop { position: 5 / 6; color: "#FF00FF" }
                                GradientStop { position: 6 / 6; color: "#FF0000" }
                            }
                            PathSvg { path: picker.ringPath }
                        }
                    }

                    // Keyboard stop of the ring: the arrow keys turn the hue.
                    Item {
                        id: ring
                        objectName: "colorRing"
                        anchors.fill: parent
                        activeFocusOnTab: true
                        Keys.onLeftPressed: picker.nudgeHue(-5)
                        Keys.onDownPressed: picker.nudgeHue(-5)
                        Keys.onRightPressed: picker.nudgeHue(5)
                        Keys.onUpPressed: picker.nudgeHue(5)
                    }

                    Rectangle {
                        id: square
                        objectName: "colorSquare"
                        x: picker.squareRect.x
                        y: picker.squareRect.y
                        width: picker.squareRect.width
                        height: picker.squareRect.height
                        radius: 4
                        activeFocusOnTab: true
                        border.width: activeFocus ? 2 : 0
                        border.color: Theme.primary
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: "white" }
                            GradientStop { position: 1; color: picker.hueColor }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 4
                            gradient: Gradient {
                                GradientStop { position: 0; color: "transparent" }
                                GradientStop { position: 1; color: "black" }
                            }
                        }
                        Keys.onLeftPressed: picker.nudgeSquare(-0.05, 0)
                        Keys.onRightPressed: picker.nudgeSquare(0.05, 0)
                        Keys.onUpPressed: picker.nudgeSquare(0, 0.05)
                        Keys.onDownPressed: picker.nudgeSquare(0, -0.05)
                    }

                    // The handles: rings of the chosen hue and of the chosen colour.
                    Rectangle {
                        x: picker.hueHandle.x - width / 2
                        y: picker.hueHandle.y - height / 2
                        width: picker.ringWidth + 4
                        height: width
                        radius: width / 2
                        color: picker.hueColor
                        border.width: 2
                        border.color: "white"
                    }
                    Rectangle {
                        x: picker.squareHandle.x - width / 2
                        y: picker.squareHandle.y - height / 2
                        width: 16
                        height: 16
                        radius: 8
                        color: picker.opaqueColor
                        border.width: 2
                        border.color: picker.contentColor
                    }

                    MouseArea {
                        anchors.fill: parent
                        onPressed: mouse => {
                            mouse.accepted = picker.pressWheel(Qt.point(mouse.x, mouse.y))
                        }
                        onPositionChanged: mouse => picker.dragWheel(Qt.point(mouse.x, mouse.y))
                        onReleased: picker.releaseWheel()
                        onCanceled: picker.releaseWheel()
                    }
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
            text: Tr.text("commonCancel")
            onClicked: dialog.reject()
        }
        Button {
            objectName: "colorPickerOk"
            flat: true
            text: Tr.text("commonOk")
            onClicked: dialog.confirm()
        }
    }
}
