// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// Colour fields: the value on a swatch of its own colour, not typed but chosen in the
// picker dialog that a tap on the field or on its button opens.
FieldControl {
    id: control

    property alias model: model
    // The open dialog, while there is one.
    property var pickerDialog: null

    readonly property real vMargin: model.block ? 8 : 2
    // Right to left (the interface's direction): the text stands at the right, by the start.
    readonly property bool layoutMirrored: LayoutMirroring.enabled

    implicitWidth: model.block ? windowWidth : model.inlineWidth
    implicitHeight: box.implicitHeight + 2 * vMargin
    activeFocusOnTab: false

    ColorInputModel {
        id: model
        page: control.page
        fieldIndex: control.fieldIndex
        preview: control.preview
        font: Theme.bodyLarge
        windowWidth: control.windowWidth
        surfaceColor: Theme.surface
        onFocusRequested: focus => { if (focus && !field.activeFocus) field.forceActiveFocus() }
        onPickerRequested: control.openPicker()
    }

    function openPicker() {
        // The dialog's file is loaded by name when a picker is first wanted, not with the
        // field: a page of colour fields loads none of the picker's parts.
        const dialog = Qt.createComponent("ColorPickerDialog.qml").createObject(control, {
            initialColor: model.pickerInitialColor,
            showAlpha: model.pickerShowAlpha
        })
        dialog.chosen.connect(argb => model.choose(argb))
        control.pickerDialog = dialog
        // The navigator gives the keys to the dialog and, once it has closed, back to the field.
        Navigator.openDialog(dialog, () => {
            // The control may be gone by now (the page went away under the dialog).
            if (control && control.model)
                control.model.pickerClosed()
            if (control)
                control.pickerDialog = null
            dialog.destroy()
        })
    }

    InputBox {
        id: box
        y: control.vMargin
        width: control.width
        implicitHeight: 40
        height: implicitHeight
        focused: field.activeFocus
        missing: control.missing
        hovered: boxHover.hovered
        fill: model.hasColor ? (boxHover.hovered ? model.hoverColor : model.fillColor) : "transparent"
        HoverHandler { id: boxHover; cursorShape: Qt.PointingHandCursor }

        // The code and the button side by side, the button at the end in the layout's direction.
        Row {
            anchors.fill: parent
            TextField {
                id: field
                objectName: "colorField"
                Accessible.name: model.hint
                focus: true
                width: parent.width - button.width
                height: 40
                text: model.text
                readOnly: true
                // A value to look at, not to select: a press opens the picker.
                selectByMouse: false
                // A press opens the picker, and pick() gives this field the keys first (they come
                // back here when the picker closes). Taking them itself as the press ends would
                // take them from the picker just opened over it.
                activeFocusOnPress: false
                font: Theme.bodyLarge
                color: model.hasColor && !control.missing ? model.contentColor : Theme.onSurface
                placeholderText: model.hint
                placeholderTextColor: model.hasColor && !control.missing
                    ? Qt.rgba(model.contentColor.r, model.contentColor.g, model.contentColor.b, 0.72)
                    : Theme.onSurfaceMuted
                horizontalAlignment: TextInput.AlignLeft
                verticalAlignment: TextInput.AlignVCenter
                // The style sets its own vertical paddings; these are the dense field's.
                padding: 4
                topPadding: 4
                bottomPadding: 4
                leftPadding: control.layoutMirrored ? 4 : 8
                rightPadding: control.layoutMirrored ? 8 : 4
                background: null
                ToolTip.visible: fieldHover.hovered && model.text !== "" && model.hint !== ""
                ToolTip.text: model.hint
                HoverHandler { id: fieldHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: model.pick() }
                Keys.onSpacePressed: model.pick()
                Keys.onReturnPressed: model.pick()
                Keys.onEnterPressed: model.pick()
            }

            InputIconButton {
                id: button
                objectName: "colorPickerButton"
                codePoint: 0xE40A
                iconSize: 18
                tip: Tr.text("inputChooseColor")
                iconColor: model.hasColor && !control.missing ? model.contentColor : Theme.onSurfaceVariant
                available: !control.preview
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onActivated: model.pick()
            }
        }
    }
}
