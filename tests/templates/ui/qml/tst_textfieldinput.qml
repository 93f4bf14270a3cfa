// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import LanternWise.App
import LanternWise.Templates

// The text, text-area, number and stepper control on a real send page: what the user types
// or presses ends up in the composed text.
Item {
    id: root
    width: 640
    height: 480

    Component { id: pageComponent; SendPageController {} }
    Component { id: inputComponent; FieldInput { windowWidth: 640 } }

    TestCase {
        name: "TextFieldInput"
        when: windowShown

        property int serial: 0

        // A send page for the template and the control of its first field.
        function open(template) {
            const id = "text-input-" + (++serial)
            library.addPrompt(id, template)
            const send = createTemporaryObject(pageComponent, root, { promptId: id, promptIds: [id] })
            verify(send.fields.length > 0)
            const input = createTemporaryObject(inputComponent, root, { field: send.fields[0], controller: send })
            tryVerify(() => input.item !== null)
            return { send: send, input: input.item, editor: findChild(input.item, "fieldText") }
        }

        function typeInto(editor, text) {
            mouseClick(editor)
            tryVerify(() => editor.activeFocus)
            for (const ch of text)
                keyClick(ch)
        }

        function test_typingIntoTextChangesTheComposedText() {
            const t = open("Hello [name]!")
            typeInto(t.editor, "Ada")
            compare(library.compose(t.send), "Hello Ada!")
        }

        function test_numberFilterAndClamp() {
            const t = open("Count: [n|number(0,10)]")
            typeInto(t.editor, "12a")
            compare(t.editor.text, "")
            typeInto(t.editor, "15")
            compare(t.editor.text, "15")
            verify(!t.input.model.canIncrease)
            keyClick(Qt.Key_Return)
            compare(t.editor.text, "10")
            compare(library.compose(t.send), "Count: 10")
        }

        function test_stepperButtons() {
            const t = open("[n|stepper(0,10,3)::9]")
            compare(t.editor.text, "9")
            mouseClick(findChild(t.input, "increaseButton"))
            compare(library.compose(t.send), "10")
            verify(!t.input.model.canIncrease)
            compare(t.input.model.increaseTip, "Maximum reached")
        }

        function test_clearEmptiesAndGivesUpTheFocus() {
            const t = open("Hi [name::Bob]")
            compare(t.editor.text, "Bob")
            typeInto(t.editor, "by")
            mouseClick(findChild(t.input, "clearButton"))
            compare(t.editor.text, "")
            verify(!t.editor.activeFocus)
            verify(findChild(t.input, "pasteButton") !== null)
        }
    }
}
