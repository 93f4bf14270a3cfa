// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// The calendar dialog: a month of days, moved through with the arrows (a day, a week),
// Page Up and Page Down (a month; with Shift a year), Home and End (the week's ends). Space
// or a tap selects a day, Enter chooses the focused day, Escape cancels.
Popup {
    id: dialog

    property DatePickerModel picker: null
    signal confirmed()

    objectName: "datePickerDialog"
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 16

    Material.accent: Theme.primary
    background: Rectangle { radius: 28; color: Theme.surfaceContainerHigh }

    // The days have the keys from the first frame (opened by Navigator.openDialog).
    readonly property Item defaultFocus: grid

    function confirm() {
        if (dialog.picker)
            dialog.confirmed()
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
            spacing: 8

            Label {
                text: Tr.text("inputSelectDate")
                font: Theme.labelLarge
                color: Theme.onSurfaceVariant
                Layout.leftMargin: 8
            }
            Label {
                objectName: "datePickerSelected"
                text: dialog.picker ? dialog.picker.selectedText : ""
                font: Theme.headlineSmall
                color: Theme.onSurface
                Layout.leftMargin: 8
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                InputIconButton {
                    codePoint: 0xE5DC
                    tip: ""
                    available: !!dialog.picker && dialog.picker.canGoBack
                    onActivated: dialog.picker.moveYears(-1)
                }
                InputIconButton {
                    objectName: "datePickerPreviousMonth"
                    codePoint: 0xE5CB
                    available: !!dialog.picker && dialog.picker.canGoBack
                    onActivated: dialog.picker.moveMonths(-1)
                }
                Label {
                    objectName: "datePickerMonth"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: dialog.picker ? dialog.picker.monthTitle : ""
                    font: Theme.titleMedium
                    color: Theme.onSurface
                }
                InputIconButton {
                    objectName: "datePickerNextMonth"
                    codePoint: 0xE5CC
                    available: !!dialog.picker && dialog.picker.canGoForward
                    onActivated: dialog.picker.moveMonths(1)
                }
                InputIconButton {
                    codePoint: 0xE5DD
                    available: !!dialog.picker && dialog.picker.canGoForward
                    onActivated: dialog.picker.moveYears(1)
                }
            }

            // The week-day names and the days keep to the middle under a header wider
            // than the seven columns.
            Grid {
                objectName: "datePickerWeekdays"
                Layout.alignment: Qt.AlignHCenter
                columns: 7
                layoutDirection: !!dialog.picker && dialog.picker.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
                Repeater {
                    model: dialog.picker ? dialog.picker.weekdayNames : []
                    Label {
                        required property string modelData
                        width: 40
                        height: 32
                        text: modelData
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: Theme.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            Grid {
                id: grid
                objectName: "datePickerGrid"
                Layout.alignment: Qt.AlignHCenter
                columns: 7
                focus: true
                activeFocusOnTab: true
                layoutDirection: !!dialog.picker && dialog.picker.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
                Keys.onPressed: event => {
                    if (!dialog.picker)
                        return
                    if (event.key === Qt.Key_Space) {
                        dialog.picker.selectFocused()
                        event.accepted = true
                    } else {
                        event.accepted = dialog.picker.handleKey(event.key, event.modifiers)
                    }
                }
                Repeater {
                    model: dialog.picker ? dialog.picker.days : []
                    Rectangle {
                        id: cell
                        required property var modelData
                        required property int index
                        width: 40
                        height: 40
                        radius: 20
                        color: modelData.selected ? Theme.primary : "transparent"
                        border.width: (modelData.focused && grid.activeFocus) || (modelData.today && !modelData.selected) ? 1.5 : 0
                        border.color: modelData.focused && grid.activeFocus ? Theme.onSurface : Theme.primary
                        opacity: modelData.enabled ? 1 : 0.38
                        Label {
                            anchors.centerIn: parent
                            text: cell.modelData.label
                            font: Theme.bodyMedium
                            color: cell.modelData.selected ? Theme.onPrimary
                                 : (cell.modelData.inMonth ? Theme.onSurface : Theme.onSurfaceMuted)
                        }
                        TapHandler {
                            enabled: cell.modelData.enabled
                            onTapped: {
                                grid.forceActiveFocus()
                                dialog.picker.selectIndex(cell.index)
                            }
                            onDoubleTapped: dialog.confirm()
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                Button {
                    id: cancelButton
                    objectName: "datePickerCancel"
                    flat: true
                    font: Theme.labelLarge
                    text: Tr.text("commonCancel")
                    Material.foreground: Theme.primary
                    onClicked: dialog.close()
                }
                Button {
                    objectName: "datePickerOk"
                    flat: true
                    font: Theme.labelLarge
                    text: Tr.text("commonOk")
                    Material.foreground: Theme.primary
                    onClicked: dialog.confirm()
                }
            }
        }
    }

    // Enter chooses: on the grid the focused day, on Cancel it cancels, elsewhere the selected day.
    function handleEnter(event) {
        event.accepted = true
        if (cancelButton.activeFocus) {
            dialog.close()
            return
        }
        if (grid.activeFocus)
            dialog.picker.selectFocused()
        dialog.confirm()
    }
}
