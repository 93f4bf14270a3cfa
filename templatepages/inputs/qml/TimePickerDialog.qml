// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// The time dialog: the hour and the minute typed, or stepped with Up and Down (and the
// arrow buttons), with AM/PM where the locale writes times that way. Enter confirms, Escape
// cancels.
Popup {
    id: dialog

    property TimePickerModel picker: null
    signal confirmed()

    objectName: "timePickerDialog"
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 24

    Material.accent: Theme.primary
    background: Rectangle { radius: 28; color: Theme.surfaceContainerHigh }

    onAboutToShow: {
        if (!dialog.picker)
            return
        hourEntry.field.text = dialog.picker.hourText
        minuteEntry.field.text = dialog.picker.minuteText
    }
    // The hour has the keys from the first frame (opened by Navigator.openDialog), all of it
    // selected, so that a typed hour replaces it.
    readonly property Item defaultFocus: hourEntry.field

    Connections {
        target: dialog.picker
        // Typing keeps the field's own text; everything else shows the model's.
        function onTimeChanged() {
            if (!hourEntry.field.activeFocus)
                hourEntry.field.text = dialog.picker.hourText
            if (!minuteEntry.field.activeFocus)
                minuteEntry.field.text = dialog.picker.minuteText
        }
    }

    function confirm() {
        if (dialog.picker)
            dialog.confirmed()
    }

    component TimeEntry: ColumnLayout {
        id: entry
        property alias field: input
        property string name
        signal step(int delta)
        signal typed(string text)
        property bool valid: true
        spacing: 0
        InputIconButton {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xE316
            onActivated: entry.step(1)
        }
        TextField {
            id: input
            objectName: entry.name
            Layout.preferredWidth: 72
            horizontalAlignment: TextInput.AlignHCenter
            font: Theme.displaySmall
            color: entry.valid ? Theme.onSurface : Theme.error
            maximumLength: 2
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: true
            onTextEdited: entry.typed(text)
            onActiveFocusChanged: if (activeFocus) selectAll()
            Keys.onUpPressed: event => { entry.step(1); event.accepted = true }
            Keys.onDownPressed: event => { entry.step(-1); event.accepted = true }
        }
        InputIconButton {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xE313
            onActivated: entry.step(-1)
        }
    }

    // Its parts are named by id, so Qt builds it at once rather than deferred, as it always has here.
    // qmllint disable deferred-property-id
    contentItem: FocusScope {
        // qmllint enable deferred-property-id
        implicitWidth: layout.implicitWidth
        implicitHeight: layout.implicitHeight
        Keys.onEscapePressed: event => { dialog.close(); event.accepted = true }
        Keys.onReturnPressed: event => dialog.handleEnter(event)
        Keys.onEnterPressed: event => dialog.handleEnter(event)

        ColumnLayout {
            id: layout
            spacing: 16

            Label {
                text: Tr.text("inputSelectTime")
                font: Theme.labelLarge
                color: Theme.onSurfaceVariant
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                // Hours before minutes whatever the writing direction.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                TimeEntry {
                    id: hourEntry
                    name: "timePickerHour"
                    onStep: delta => {
                        dialog.picker.stepHour(delta)
                        hourEntry.field.text = dialog.picker.hourText
                        hourEntry.valid = true
                    }
                    onTyped: text => hourEntry.valid = dialog.picker.setHourText(text)
                }
                Label {
                    text: ":"
                    font: Theme.displaySmall
                    color: Theme.onSurface
                }
                TimeEntry {
                    id: minuteEntry
                    name: "timePickerMinute"
                    onStep: delta => {
                        dialog.picker.stepMinute(delta)
                        minuteEntry.field.text = dialog.picker.minuteText
                        minuteEntry.valid = true
                    }
                    onTyped: text => minuteEntry.valid = dialog.picker.setMinuteText(text)
                }
                Button {
                    id: periodButton
                    objectName: "timePickerPeriod"
                    visible: !!dialog.picker && dialog.picker.twelveHour
                    text: dialog.picker ? dialog.picker.periodText : ""
                    font: Theme.titleMedium
                    flat: true
                    onClicked: dialog.picker.togglePeriod()
                    Keys.onUpPressed: event => { dialog.picker.togglePeriod(); event.accepted = true }
                    Keys.onDownPressed: event => { dialog.picker.togglePeriod(); event.accepted = true }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                Button {
                    id: cancelButton
                    objectName: "timePickerCancel"
                    flat: true
                    font: Theme.labelLarge
                    text: Tr.text("commonCancel")
                    Material.foreground: Theme.primary
                    onClicked: dialog.close()
                }
                Button {
                    objectName: "timePickerOk"
                    flat: true
                    font: Theme.labelLarge
                    text: Tr.text("commonOk")
                    Material.foreground: Theme.primary
                    onClicked: dialog.confirm()
                }
            }
        }
    }

    // Enter confirms, except on Cancel, which it presses.
    function handleEnter(event) {
        event.accepted = true
        if (cancelButton.activeFocus)
            dialog.close()
        else
            dialog.confirm()
    }
}
