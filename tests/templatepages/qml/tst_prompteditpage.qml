// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtTest
import LanternWise.Controls
import LanternWise.Templates

Item {
    id: root
    width: 480
    height: 800

    StackView {
        id: stack
        anchors.fill: parent
        property string transitionKind: "fade"
        initialItem: Item {}
        Component.onCompleted: {
            Navigator.stack = stack
            Navigator.dialogParent = root
        }
    }

    Component {
        id: editorPage
        PromptEditPage {}
    }

    TestCase {
        name: "PromptEditPage"
        when: windowShown

        property var result: "none"

        function openEditor(props) {
            result = "none"
            const page = Navigator.pushPage(editorPage, props, { kind: "none", duration: 0 }, r => result = r)
            tryVerify(() => stack.currentItem === page && !stack.busy)
            return page
        }

        function cleanup() {
            while (stack.depth > 1)
                stack.pop(null, StackView.Immediate)
        }

        function test_insertFieldSelectsItsLabelAndUndoRestores() {
            const page = openEditor({ initialText: "Hello" })
            const body = page.bodyField
            tryVerify(() => body.activeFocus)
            body.cursorPosition = 5
            page.insertField(2)
            compare(body.text, "Hello[Choice|dropdown:Option 1|Option 2]")
            compare(body.selectedText, "Choice")
            verify(body.activeFocus)
            // Typing replaces the selected label.
            keyClick(Qt.Key_C)
            compare(body.text, "Hello[c|dropdown:Option 1|Option 2]")
            // The edit went through the field's undo history (replacing the whole text
            // would have emptied it): undo leads back to the text the page opened with.
            verify(body.canUndo)
            for (let i = 0; i < 4 && body.canUndo; ++i)
                body.undo()
            compare(body.text, "Hello")
            body.redo()
            verify(body.text.length > 5)
        }

        function test_neverFocusedBodyGetsTheSnippetAtItsEnd() {
            const page = openEditor({ promptId: "p1" })
            page.insertField(0)
            compare(page.bodyField.text, "Text p1[Topic]")
            compare(page.bodyField.selectedText, "Topic")
        }

        function test_controlSSavesAndClosesWithTheId() {
            const before = library.count()
            const page = openEditor({ initialCategoryId: "c1" })
            const body = page.bodyField
            tryVerify(() => body.activeFocus)
            keyClick(Qt.Key_X)
            tryVerify(() => page.controller.canSave)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            tryVerify(() => result !== "none")
            verify(typeof result === "string" && result.length > 0)
            tryVerify(() => library.count() === before + 1, 3000, "one new prompt")
            wait(100)
            compare(library.count(), before + 1)
            compare(library.prompt(result).prompt, "x")
        }

        function test_escapeWithChangesAsksFirst() {
            const page = openEditor({ promptId: "p1" })
            compare(page.bodyField.text, "Text p1")
            page.bodyField.forceActiveFocus()
            keyClick(Qt.Key_End, Qt.ControlModifier)
            keyClick(Qt.Key_Z)
            keyClick(Qt.Key_Escape)
            // The confirm dialog is open; the page stays.
            wait(50)
            compare(stack.currentItem, page)
            compare(result, "none")
            keyClick(Qt.Key_Escape) // the dialog's Cancel
            wait(50)
            compare(stack.currentItem, page)
            compare(page.bodyField.text, "Text p1z")
        }

        // A text from an import or another device opens as it is stored: CR LF and lone CR
        // line ends, no-break spaces. Unedited, Escape closes without asking and Save writes
        // nothing; edits that add up to nothing count as none.
        function test_storedTextOpensUnchanged_data() {
            return [
                { tag: "CR LF line ends", id: "crlf", text: "First line\r\nSecond [Topic]\r\n" },
                { tag: "lone CR", id: "cr", text: "Old Mac\rline ends" },
                { tag: "no-break spaces and a tab", id: "nbsp", text: "10\u00a0km\tor\u00a0so" },
            ]
        }
        function test_storedTextOpensUnchanged(data) {
            const id = data.id
            library.addPrompt(id, data.text)
            let page = openEditor({ promptId: id })
            verify(!page.controller.hasUnsavedChanges())
            page.bodyField.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryVerify(() => result !== "none")
            compare(result, undefined)

            page = openEditor({ promptId: id })
            page.bodyField.forceActiveFocus()
            keyClick(Qt.Key_End, Qt.ControlModifier)
            keyClick(Qt.Key_X)
            verify(page.controller.hasUnsavedChanges())
            keyClick(Qt.Key_Backspace)
            verify(!page.controller.hasUnsavedChanges())
            compare(page.controller.content, data.text)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            tryVerify(() => result !== "none")
            compare(result, id)
            compare(library.prompt(id).prompt, data.text)
        }

        // Each blink of a caret draws the window again: with a long text that is a steady
        // share of a core. While the editor is open carets hold still; afterwards they blink
        // as the desktop says.
        function test_caretsHoldStillWhileTheEditorIsOpen() {
            const desktop = Qt.styleHints.cursorFlashTime
            verify(desktop > 0)
            const page = openEditor({ promptId: "p1" })
            compare(Qt.styleHints.cursorFlashTime, 0)
            page.bodyField.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryVerify(() => result !== "none")
            tryCompare(Qt.styleHints, "cursorFlashTime", desktop)
        }

        function test_escapeWithoutChangesClosesWithoutResult() {
            const page = openEditor({ promptId: "p1" })
            page.bodyField.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryVerify(() => result !== "none")
            compare(result, undefined)
        }
    }
}
