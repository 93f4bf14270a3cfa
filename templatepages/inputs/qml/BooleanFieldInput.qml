// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.Templates

// Check box, switch and toggle fields: a row with the field's label that the user switches
// on or off; struck through and muted while off. The row is the Tab stop; Space or Enter
// switches it.
FieldControl {
    id: control

    property alias model: flag

    readonly property real vMargin: flag.block ? 8 : 2
    readonly property bool isSwitch: flag.variant === "switch"
    readonly property bool isToggle: flag.variant === "toggle"

    implicitWidth: flag.block ? windowWidth : flag.inlineWidth
    implicitHeight: Math.max(40, label.implicitHeight + 12) + 2 * vMargin
    activeFocusOnTab: true

    BooleanInputModel {
        id: flag
        page: control.page
        fieldIndex: control.fieldIndex
        preview: control.preview
        font: Theme.bodyLarge
        windowWidth: control.windowWidth
        onFocusRequested: focus => { if (focus) control.forceActiveFocus() }
    }

    Keys.onSpacePressed: flag.toggle()
    Keys.onReturnPressed: flag.toggle()
    Keys.onEnterPressed: flag.toggle()

    InputBox {
        y: control.vMargin
        width: control.width
        height: control.height - 2 * control.vMargin
        fill: "transparent"
        focused: control.activeFocus
        missing: control.missing

        RowLayout {
            id: row
            anchors.fill: parent
            spacing: 0
            CheckBox {
                objectName: "fieldCheckBox"
                Accessible.name: flag.label
                // The row takes the taps; a screen reader's press switches as a tap does.
                Accessible.onPressAction: flag.toggle()
                Accessible.onToggleAction: flag.toggle()
                visible: !control.isSwitch && !control.isToggle
                Layout.leftMargin: 4
                checked: flag.isOn
                focusPolicy: Qt.NoFocus
                padding: 0
                implicitWidth: 32
                implicitHeight: 32
                Material.accent: control.missing ? Theme.error : Theme.primary
            }
            Text {
                id: label
                objectName: "fieldLabel"
                visible: text !== ""
                Layout.fillWidth: control.isSwitch && flag.block
                Layout.maximumWidth: control.width - (control.isSwitch ? 70 : (control.isToggle ? 24 : 48))
                Layout.leftMargin: control.isSwitch || control.isToggle ? 12 : 0
                Layout.rightMargin: control.isSwitch ? 6 : 12
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                text: flag.label
                font.family: Theme.bodyLarge.family
                font.pixelSize: Theme.bodyLarge.pixelSize
                font.strikeout: !flag.isOn
                color: flag.isOn ? Theme.onSurface : Theme.onSurfaceMuted
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            AppSwitch {
                objectName: "fieldSwitch"
                Accessible.name: flag.label
                // The row takes the taps; a screen reader's press switches as a tap does.
                Accessible.onPressAction: flag.toggle()
                Accessible.onToggleAction: flag.toggle()
                visible: control.isSwitch
                checked: flag.isOn
                focusPolicy: Qt.NoFocus
                padding: 0
                Layout.rightMargin: 4
                Material.accent: control.missing ? Theme.error : Theme.primary
            }
            Item { visible: !(control.isSwitch && flag.block); Layout.fillWidth: true }
        }
        // The whole row is the control: a tap anywhere, box and switch included, switches it.
        MouseArea {
            objectName: "booleanRow"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: flag.toggle()
        }
    }
}
