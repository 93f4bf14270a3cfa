// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import LanternWise.Controls
import LanternWise.Templates

// The choice, multi-select, slider and boolean controls on a real send page: choosing with
// the mouse or the keyboard ends up in the composed text.
Item {
    id: root
    width: 640
    height: 480

    Component { id: pageComponent; SendPageController {} }
    Component { id: inputComponent; FieldInput { windowWidth: 600 } }

    TestCase {
        name: "ChoiceFieldInputs"
        when: windowShown

        property int serial: 0

        function open(template) {
            const id = "choice-input-" + (++serial)
            library.addPrompt(id, template)
            const send = createTemporaryObject(pageComponent, root, { promptId: id, promptIds: [id] })
            verify(send.fields.length > 0)
            const input = createTemporaryObject(inputComponent, root, { field: send.fields[0], controller: send })
            tryVerify(() => input.item !== null)
            return { send: send, input: input.item }
        }

        function test_dropdownPickAndArrowKeys() {
            const t = open("Tone: [Tone|dropdown:calm|bold|dry]")
            compare(library.compose(t.send), "Tone: calm")
            const combo = findChild(t.input, "fieldCombo")
            combo.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(library.compose(t.send), "Tone: bold")
            mouseClick(combo)
            tryVerify(() => combo.popup.opened)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !combo.popup.visible)
            compare(library.compose(t.send), "Tone: dry")
        }

        function test_selectChipsAndKeys() {
            const t = open("Size: [Size|select:S|M|L]")
            mouseClick(findChild(t.input, "option2"))
            compare(library.compose(t.send), "Size: L")
            verify(t.input.activeFocus)
            keyClick(Qt.Key_Up)
            compare(library.compose(t.send), "Size: M")
            // The focused chip is ringed outside its fill, which has the ring's colour in
            // the light theme; the other chips are not.
            const ring = index => findChild(findChild(t.input, "option" + index), "chipFocusRing")
            verify(ring(1).visible)
            verify(ring(1).width > findChild(t.input, "option1").width)
            verify(!ring(0).visible)
            verify(!ring(2).visible)
        }

        function test_radioTiles() {
            const t = open("Format: [Format|radio:paragraphs|bullet points|numbered list]")
            mouseClick(findChild(t.input, "option1"))
            compare(library.compose(t.send), "Format: bullet points")
            keyClick(Qt.Key_Down)
            compare(library.compose(t.send), "Format: numbered list")
        }

        function test_cyclerStopsAtTheEnds() {
            const t = open("[Mood|cycler:one|two|three::three]")
            compare(library.compose(t.send), "three")
            const next = findChild(t.input, "nextOption")
            mouseClick(next)
            compare(library.compose(t.send), "three")
            mouseClick(findChild(t.input, "previousOption"))
            compare(library.compose(t.send), "two")
            keyClick(Qt.Key_Up)
            compare(library.compose(t.send), "one")
        }

        function test_multiSelectFollowsOptionOrder() {
            const t = open("Colours: [Colours|multiselect:red|green|blue]")
            mouseClick(findChild(t.input, "option2"))
            mouseClick(findChild(t.input, "option0"))
            compare(library.compose(t.send), "Colours: red, blue")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Space)
            compare(library.compose(t.send), "Colours: red, green, blue")
        }

        function test_sliderSnapsToItsStep() {
            const t = open("Level [Level|slider(0,100,10)::42]")
            compare(library.compose(t.send), "Level 40")
            const slider = findChild(t.input, "fieldSlider")
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(library.compose(t.send), "Level 50")
            mouseClick(slider, slider.leftPadding + slider.availableWidth, slider.height / 2)
            compare(library.compose(t.send), "Level 100")
        }

        function test_booleanRowSwitches_data() {
            return [
                { tag: "checkbox", template: "[Be brief.|checkbox::yes]" },
                { tag: "switch", template: "[Be brief.|switch::true]" },
                { tag: "toggle", template: "[Be brief.|toggle::on]" },
            ]
        }
        function test_booleanRowSwitches(data) {
            const t = open(data.template)
            compare(library.compose(t.send), "Be brief.")
            mouseClick(findChild(t.input, "booleanRow"))
            compare(library.compose(t.send), "")
            verify(findChild(t.input, "fieldLabel").font.strikeout)
            keyClick(Qt.Key_Space)
            compare(library.compose(t.send), "Be brief.")
        }
    }
}
