// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import LanternWise.Controls
import LanternWise.Templates

// The date, time and datetime control on a real send page, driven from the keyboard: what
// the user picks ends up in the composed text, what they cancel leaves it alone.
Item {
    id: root
    width: 640
    height: 600

    // The pickers open through the navigator, mounted here as the root view mounts it: the
    // keys go back to the field once a picker has closed.
    Component.onCompleted: Navigator.dialogParent = root

    Component { id: pageComponent; SendPageController {} }
    Component { id: inputComponent; FieldInput { windowWidth: 640 } }

    TestCase {
        name: "DateTimeFieldInput"
        when: windowShown

        property int serial: 0

        function open(template) {
            const id = "date-input-" + (++serial)
            library.addPrompt(id, template)
            const send = createTemporaryObject(pageComponent, root, { promptId: id, promptIds: [id] })
            verify(send.fields.length > 0)
            const input = createTemporaryObject(inputComponent, root, { field: send.fields[0], controller: send })
            tryVerify(() => input.item !== null)
            return {
                send: send,
                input: input.item,
                field: findChild(input.item, "dateTimeField"),
                // Each picker is made when the sequence first reaches it.
                get dateDialog() { return findChild(input.item, "datePickerDialog") },
                get timeDialog() { return findChild(input.item, "timePickerDialog") }
            }
        }

        function test_pickADayWithTheKeyboard() {
            const t = open("Due: [A|date::2024-03-01]")
            compare(t.field.text, "2024-03-01")
            compare(t.dateDialog, null, "no picker is made before the first pick")
            mouseClick(t.field)
            tryVerify(() => t.dateDialog && t.dateDialog.opened)
            // Right focuses the next day, Space selects it, OK chooses it.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Space)
            mouseClick(findChild(t.dateDialog, "datePickerOk"))
            tryVerify(() => !t.dateDialog.visible)
            compare(library.compose(t.send), "Due: 2024-03-02")
            compare(t.field.text, "2024-03-02")

            // Enter chooses the focused day straight away; Page Down moves a month.
            keyClick(Qt.Key_Space)
            tryVerify(() => t.dateDialog && t.dateDialog.opened)
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !t.dateDialog.visible)
            compare(library.compose(t.send), "Due: 2024-04-09")
        }

        function test_dayGridCentredUnderALongHeader() {
            const t = open("Due: [A|date::2024-09-25]")
            mouseClick(t.field)
            tryVerify(() => t.dateDialog && t.dateDialog.opened)
            const content = t.dateDialog.contentItem
            const header = findChild(t.dateDialog, "datePickerSelected")
            for (const name of ["datePickerWeekdays", "datePickerGrid"]) {
                const grid = findChild(t.dateDialog, name)
                verify(header.width > grid.width + 20, "the header is wider than the days")
                const left = grid.mapToItem(content, 0, 0).x
                fuzzyCompare(left + grid.width / 2, content.width / 2, 1, name)
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => !t.dateDialog.visible)
        }

        function test_cancelledDateLeavesTheValue() {
            const t = open("[A|date(dd.MM.yyyy)::2024-03-01]")
            compare(t.field.text, "01.03.2024")
            mouseClick(findChild(t.input, "dateTimePickerButton"))
            tryVerify(() => t.dateDialog && t.dateDialog.opened)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !t.dateDialog.visible)
            compare(t.input.model.pickerStage, "")
            compare(library.compose(t.send), "01.03.2024")
        }

        function test_datetimeWithTheTimeCancelledIsUnchanged() {
            const t = open("At [A|datetime::2024-03-01T14:30:00Z].")
            compare(library.compose(t.send), "At 2024-03-01 14:30.")
            mouseClick(t.field)
            tryVerify(() => t.dateDialog && t.dateDialog.opened)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryVerify(() => t.timeDialog && t.timeDialog.opened)
            verify(!t.dateDialog.visible)
            compare(t.input.model.pickerStage, "time")
            mouseClick(findChild(t.timeDialog, "timePickerCancel"))
            tryVerify(() => !t.timeDialog.visible)
            compare(t.input.model.pickerStage, "")
            compare(library.compose(t.send), "At 2024-03-01 14:30.")
        }

        function test_datetimeTypedTime() {
            const t = open("At [A|datetime::2024-03-01T14:30:00Z].")
            mouseClick(t.field)
            tryVerify(() => t.dateDialog && t.dateDialog.opened)
            keyClick(Qt.Key_Return)
            tryVerify(() => t.timeDialog && t.timeDialog.opened)
            const hour = findChild(t.timeDialog, "timePickerHour")
            tryVerify(() => hour.activeFocus)
            // The hour is selected when the dialog opens: typing replaces it.
            keyClick("0")
            keyClick("9")
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            tryVerify(() => !t.timeDialog.visible)
            compare(library.compose(t.send), "At 2024-03-01 09:31.")
        }
    }
}
