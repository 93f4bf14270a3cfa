// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import LanternWise.Controls
import LanternWise.Templates

// The text, text-area, number and stepper control on a real send page: what the user types
// or presses ends up in the composed text.
Item {
    id: root
    width: 640
    height: 480

    Component { id: pageComponent; SendPageController {} }
    Component { id: inputComponent; FieldInput { windowWidth: 640 } }
    // A place below a short view: near it, so its control is made in the frames' spare time.
    Component {
        id: scrolledComponent
        Flickable {
            width: 640
            height: 100
            contentHeight: 400
            property alias place: place
            FieldInput { id: place; y: 150; windowWidth: 640 }
        }
    }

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
            return { send: send, place: input, input: input.item, editor: findChild(input.item, "fieldText") }
        }

        function typeInto(editor, text) {
            mouseClick(editor)
            tryVerify(() => editor.activeFocus)
            for (const ch of text)
                keyClick(ch)
        }

        // The place goes while its control has the keys: the keys leave the place as it is
        // destroyed, and the value typed stays with the page.
        function test_placeDestroyedWhileItsControlHasTheKeys() {
            const t = open("Hello [name]!")
            typeInto(t.editor, "Ada")
            verify(t.place.activeFocus)
            t.place.destroy()
            wait(0)
            verify(!root.Window.activeFocusItem || root.Window.activeFocusItem === root.Window.contentItem
                   || !root.Window.activeFocusItem.objectName.startsWith("field"))
            compare(library.compose(t.send), "Hello Ada!")
        }

        // Places that go at every stage of making their control in the background: before it
        // starts, while it is being made, and once it is made.
        function test_placeDestroyedWhileItsControlIsMade_data() {
            return [0, 1, 2, 5, 20, 100].map(ms => ({ tag: ms + " ms", ms: ms }))
        }
        function test_placeDestroyedWhileItsControlIsMade(data) {
            const id = "text-input-" + (++serial)
            library.addPrompt(id, "A [a|textArea] and [b]")
            const send = createTemporaryObject(pageComponent, root, { promptId: id, promptIds: [id] })
            const view = scrolledComponent.createObject(root)
            view.place.controller = send
            view.place.field = send.fields[0]
            if (data.ms > 0)
                wait(data.ms)
            view.destroy()
            wait(0)
            const again = createTemporaryObject(scrolledComponent, root)
            again.place.controller = send
            again.place.field = send.fields[0]
            tryVerify(() => again.place.item !== null)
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
