// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.Templates

// Date, time and datetime fields: a read-only box that shows the value in the field's pattern
// and opens the pickers on a tap, on its picker button, or on Space or Enter. The model runs
// the sequence of dialogs; this view shows the dialog of the current stage.
FieldControl {
    id: control

    property alias model: model

    readonly property real vMargin: model.block ? 8 : 2
    // Right to left (the interface's direction): the text stands at the right, by the start.
    readonly property bool layoutMirrored: LayoutMirroring.enabled

    implicitWidth: model.block ? windowWidth : model.inlineWidth
    implicitHeight: box.implicitHeight + 2 * vMargin
    activeFocusOnTab: false

    DateTimeInputModel {
        id: model
        page: control.page
        fieldIndex: control.fieldIndex
        preview: control.preview
        font: Theme.bodyLarge
        windowWidth: control.windowWidth
        onFocusRequested: focus => {
            if (focus)
                field.forceActiveFocus()
            else if (field.activeFocus)
                field.focus = false
        }
        onPickerStageChanged: {
            control.showPicker(dateDialog, pickerStage === "date")
            control.showPicker(timeDialog, pickerStage === "time")
        }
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
        // No fill unless the field is marked as missing.
        fill: "transparent"
        HoverHandler { id: boxHover }

        Row {
            anchors.fill: parent
            TextField {
                id: field
                objectName: "dateTimeField"
                Accessible.name: model.hint
                focus: true
                width: parent.width - pickerButton.width
                height: 40
                text: model.text
                readOnly: true
                selectByMouse: false
                // A press opens the picker, and pick() gives this field the keys first (they come
                // back here when the picker closes). Taking them itself as the press ends would
                // take them from the picker just opened over it.
                activeFocusOnPress: false
                font: Theme.bodyLarge
                color: Theme.onSurface
                placeholderText: model.hint
                placeholderTextColor: Theme.onSurfaceMuted
                horizontalAlignment: TextInput.AlignLeft
                verticalAlignment: TextInput.AlignVCenter
                // The style sets vertical paddings of its own; these are the dense field's.
                padding: 4
                topPadding: 4
                bottomPadding: 4
                leftPadding: control.layoutMirrored ? 4 : 8
                rightPadding: control.layoutMirrored ? 8 : 4
                background: null
                HoverHandler { id: fieldHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: model.pick() }
                ToolTip.visible: fieldHover.hovered && model.text !== "" && model.hint !== ""
                ToolTip.text: model.hint
                ToolTip.delay: 500
                Keys.onSpacePressed: event => { model.pick(); event.accepted = true }
                Keys.onReturnPressed: event => { model.pick(); event.accepted = true }
                Keys.onEnterPressed: event => { model.pick(); event.accepted = true }
            }
            InputIconButton {
                id: pickerButton
                objectName: "dateTimePickerButton"
                codePoint: model.iconCodePoint
                iconSize: 18
                tip: model.pickerTip
                available: !control.preview
                onActivated: model.pick()
            }
        }
    }

    // The pickers are made when the sequence first reaches them, and kept from then on: a
    // page of many date fields builds no dialog at all, and the dialogs' files load only once
    // someone picks a date or a time.
    Loader {
        id: dateDialog
        active: false
        source: "DatePickerDialog.qml"
        onLoaded: item.picker = Qt.binding(() => model.datePicker)
    }
    Loader {
        id: timeDialog
        active: false
        source: "TimePickerDialog.qml"
        onLoaded: item.picker = Qt.binding(() => model.timePicker)
    }
    Connections {
        target: dateDialog.item
        function onConfirmed() { model.confirmDate() }
        // Escape, or the dialog going away for any other reason while it is the current stage.
        function onClosed() { if (model.pickerStage === "date") model.cancelPicker() }
    }
    Connections {
        target: timeDialog.item
        function onConfirmed() { model.confirmTime() }
        function onClosed() { if (model.pickerStage === "time") model.cancelPicker() }
    }

    // The navigator gives each picker the keys as it opens and, once the sequence is over,
    // back to the field it started from (the time picker, opened from the date picker,
    // takes over where the keys go back to).
    function showPicker(loader, shown) {
        if (shown) {
            loader.active = true
            Navigator.openDialog(loader.item)
        } else if (loader.item && (loader.item.opened || loader.item.visible)) {
            loader.item.close()
        }
    }
}
