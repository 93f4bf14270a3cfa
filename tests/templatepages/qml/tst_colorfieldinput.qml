// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import LanternWise.Controls
import LanternWise.Templates

// The colour control on a real send page: what is chosen in its picker dialog ends up in
// the composed text, and a cancelled dialog changes nothing.
Item {
    id: root
    width: 640
    height: 720

    // The pickers open through the navigator, mounted here as the root view mounts it: the
    // keys go back to the field once a picker has closed.
    Component.onCompleted: Navigator.dialogParent = root

    Component { id: pageComponent; SendPageController {} }
    Component { id: inputComponent; FieldInput { windowWidth: 640 } }

    TestCase {
        name: "ColorFieldInput"
        when: windowShown

        property int serial: 0

        function open(template) {
            const id = "color-input-" + (++serial)
            library.addPrompt(id, template)
            const send = createTemporaryObject(pageComponent, root, { promptId: id, promptIds: [id] })
            verify(send.fields.length > 0)
            const input = createTemporaryObject(inputComponent, root, { field: send.fields[0], controller: send })
            tryVerify(() => input.item !== null)
            return { send: send, input: input.item, field: findChild(input.item, "colorField") }
        }

        // Opens the picker by a tap on the field and waits until it is shown.
        function openPicker(t) {
            verify(t.field !== null)
            mouseClick(t.field)
            tryVerify(() => t.input.pickerDialog !== null && t.input.pickerDialog.opened)
            return t.input.pickerDialog
        }

        function button(dialog, name) {
            const found = findChild(dialog.footer, name)
            verify(found !== null, name)
            return found
        }

        function test_normalisedValueOnTheSwatch() {
            const t = open("Accent [A|color::#abc]")
            compare(t.field.text, "#AABBCC")
            compare(library.compose(t.send), "Accent #AABBCC")
            verify(t.input.model.hasColor)
            compare(t.input.model.contentColor, Qt.color("black"))
        }

        function test_swatchAndOkChangeTheComposedText() {
            const t = open("Accent [A|color(hex)::#FF0000]")
            compare(library.compose(t.send), "Accent #FF0000")
            const dialog = openPicker(t)
            compare(dialog.showAlpha, false)
            const blue = findChild(dialog.contentItem, "colorSwatch_blue")
            verify(blue !== null)
            mouseClick(blue)
            compare(dialog.picker.codeText, "2196F3")
            mouseClick(button(dialog, "colorPickerOk"))
            tryVerify(() => t.input.pickerDialog === null)
            compare(library.compose(t.send), "Accent #2196F3")
            compare(t.field.text, "#2196F3")
            verify(!t.input.model.pickerOpen)
        }

        function test_cancelLeavesTheValue() {
            const t = open("[A|color(rgb)::#FF0000]")
            compare(library.compose(t.send), "rgb(255,0,0)")
            const dialog = openPicker(t)
            // The buttons read as written, as in the app's other dialogs.
            for (const name of ["colorPickerCancel", "colorPickerOk"])
                compare(button(dialog, name).font.capitalization, Font.MixedCase, name)
            mouseClick(findChild(dialog.contentItem, "colorSwatch_green"))
            mouseClick(button(dialog, "colorPickerCancel"))
            tryVerify(() => t.input.pickerDialog === null)
            compare(library.compose(t.send), "rgb(255,0,0)")
            verify(!t.input.model.pickerOpen)
        }

        function test_pressOutsideClosesWithoutResult() {
            const t = open("[A|color::#FF0000]")
            const dialog = openPicker(t)
            mouseClick(findChild(dialog.contentItem, "colorSwatch_blue"))
            mouseClick(root, 4, root.height - 4)
            tryVerify(() => t.input.pickerDialog === null)
            compare(library.compose(t.send), "#FF0000")
            verify(!t.input.model.pickerOpen)
        }

        function test_keyboardOnly() {
            const t = open("[A|color(hexa)]")
            t.field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryVerify(() => t.input.pickerDialog !== null && t.input.pickerDialog.opened)
            const dialog = t.input.pickerDialog
            compare(dialog.showAlpha, true)
            verify(findChild(dialog.contentItem, "colorPickerOpacity").visible)
            // A typed code is applied by Enter; Escape then closes without a result.
            const code = findChild(dialog.contentItem, "colorPickerCode")
            code.forceActiveFocus()
            code.selectAll()
            for (const ch of "804CAF50")
                keyClick(ch)
            keyClick(Qt.Key_Return)
            compare(dialog.picker.currentColor, 0x804CAF50)
            verify(dialog.opened)
            // Ctrl+C copies the whole code; after another choice Ctrl+V brings it back.
            keyClick(Qt.Key_C, Qt.ControlModifier)
            dialog.picker.chooseSwatch(0)
            compare(code.text, "80F44336")
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(dialog.picker.currentColor, 0x804CAF50)
            compare(code.text, "804CAF50")
            // A typed code that is no colour gives way to the current one.
            code.selectAll()
            for (const ch of "xyz")
                keyClick(ch)
            keyClick(Qt.Key_Return)
            compare(code.text, "804CAF50")
            keyClick(Qt.Key_Escape)
            tryVerify(() => t.input.pickerDialog === null)
            compare(library.compose(t.send), "<missing>")
        }

        function test_paletteByKeyboard() {
            const t = open("[A|color(hex)::#F44336]")
            const dialog = openPicker(t)
            const grid = findChild(dialog.contentItem, "colorSwatchGrid")
            grid.forceActiveFocus()
            // Red is first; Right then Down lands on light blue, the swatch below pink.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Space)
            compare(dialog.picker.codeText, "03A9F4")
            mouseClick(button(dialog, "colorPickerOk"))
            tryVerify(() => t.input.pickerDialog === null)
            compare(library.compose(t.send), "#03A9F4")
        }

        function test_tabReachesTheButtons() {
            const t = open("[A|color::#00FF00]")
            const dialog = openPicker(t)
            const ok = button(dialog, "colorPickerOk")
            let reached = false
            for (let i = 0; i < 60 && !reached; ++i) {
                keyClick(Qt.Key_Tab)
                reached = ok.activeFocus
            }
            verify(reached)
            keyClick(Qt.Key_Space)
            tryVerify(() => t.input.pickerDialog === null)
            compare(library.compose(t.send), "#00FF00")
        }
    }
}
