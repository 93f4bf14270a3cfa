// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.Templates

// Outer ids are read inside the component its Loader makes. Qt 6.4's qmllint sees them only
// in bound components (pragma ComponentBehavior: Bound), and Qt 6.4 loads no bound component
// with a Loader: those lines are left out of its unqualified-access check.

// Text, number and stepper fields: one outlined line, with the paste or clear button of
// text and the minus and plus buttons of numbers. A text area has a file of its own
// (TextAreaFieldInput), so that a line builds nothing of an area and an area nothing of a line.
FieldControl {
    id: control

    property alias model: model

    readonly property bool numeric: model.mode === "number" || model.mode === "stepper"
    readonly property real vMargin: model.block ? 8 : 2
    readonly property TextField editor: line
    // Right to left (the interface's direction): the buttons and the text's padding change sides.
    readonly property bool layoutMirrored: LayoutMirroring.enabled

    implicitWidth: model.block ? windowWidth : model.inlineWidth
    implicitHeight: box.implicitHeight + 2 * vMargin
    activeFocusOnTab: false

    TextInputModel {
        id: model
        page: control.page
        fieldIndex: control.fieldIndex
        preview: control.preview
        font: Theme.bodyLarge
        windowWidth: control.windowWidth
        onFocusRequested: focus => {
            if (focus && control.editor)
                control.editor.forceActiveFocus()
            else if (!focus && control.editor && control.editor.activeFocus)
                control.editor.focus = false
        }
        onErrorMessage: message => Toasts.showError(message, "", undefined, control.page ? control.page.bottomMargin : 0)
    }

    // A value written from outside (paste, clear, reset) leaves the caret after its end, where
    // typing goes on.
    function syncEditor() {
        if (control.editor && control.editor.text !== model.text) {
            control.editor.text = model.text
            control.editor.cursorPosition = control.editor.length
        }
    }
    Connections { target: model; function onTextChanged() { control.syncEditor() } }

    InputBox {
        id: box
        y: control.vMargin
        width: control.width
        implicitHeight: 40
        height: implicitHeight
        focused: control.editor ? control.editor.activeFocus : false
        missing: control.missing
        hovered: boxHover.hovered
        HoverHandler { id: boxHover }

        Row {
                anchors.fill: parent
                // Only a number has the minus button: a line of text builds none.
                Loader {
                    active: control.numeric
                    sourceComponent: InputIconButton {
                        objectName: "decreaseButton"
                        codePoint: 0xE15B
                        // Outer ids, see the note at the top.
                        // qmllint disable unqualified
                        tip: model.decreaseTip
                        available: model.canDecrease && !control.preview
                        onActivated: model.step(false)
                        // qmllint enable unqualified
                    }
                }
                TextField {
                    id: line
                    focus: true
                    objectName: "fieldText"
                    Accessible.name: model.hint
                    width: parent.width - (control.numeric ? 80 : 40)
                    height: 40
                    text: model.text
                    readOnly: model.readOnly
                    selectByMouse: !model.readOnly
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                    placeholderText: model.hint
                    placeholderTextColor: Theme.onSurfaceMuted
                    horizontalAlignment: control.numeric ? TextInput.AlignHCenter : TextInput.AlignLeft
                    verticalAlignment: TextInput.AlignVCenter
                    // The style sets vertical paddings of its own; these are the dense box's.
                    padding: 4
                    topPadding: 4
                    bottomPadding: 4
                    leftPadding: control.layoutMirrored ? 4 : 8
                    rightPadding: control.layoutMirrored ? 8 : 4
                    background: null
                    inputMethodHints: model.mode === "number" ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
                    // One handler for the pointer's shape and the tooltip of a read-only line.
                    HoverHandler { id: lineHover; cursorShape: model.readOnly ? Qt.ArrowCursor : Qt.IBeamCursor }
                    ToolTip.visible: model.readOnly && lineHover.hovered && model.hint !== ""
                    ToolTip.text: model.hint
                    onTextEdited: {
                        const kept = model.filterEdit(text)
                        if (kept !== text)
                            text = kept
                        model.edit(kept)
                    }
                    // Up and Down step a number; the box itself is the field's one Tab stop.
                    Keys.onUpPressed: event => { if (control.numeric) { model.step(true); event.accepted = true } else event.accepted = false }
                    Keys.onDownPressed: event => { if (control.numeric) { model.step(false); event.accepted = true } else event.accepted = false }
                    Keys.onReturnPressed: event => control.enter(event)
                    Keys.onEnterPressed: event => control.enter(event)
                }
                InputIconButton {
                    objectName: control.numeric ? "increaseButton" : (model.hasText ? "clearButton" : "pasteButton")
                    codePoint: control.numeric ? 0xE145 : (model.hasText ? 0xE14C : 0xE14F)
                    iconSize: control.numeric ? 24 : 18
                    tip: control.numeric ? model.increaseTip : Tr.text(model.hasText ? "commonClear" : "commonPaste")
                    available: (control.numeric ? model.canIncrease : true) && !control.preview
                    onActivated: {
                        if (control.numeric)
                            model.step(true)
                        else if (model.hasText)
                            model.clear()
                        else
                            model.paste()
                    }
                }
        }
    }

    // Enter: a number is settled and reported; a line of text hands the focus on.
    function enter(event) {
        if (model.mode === "number") {
            model.submit()
            syncEditor()
        } else if (model.mode === "text") {
            const next = control.editor.nextItemInFocusChain(true)
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
        }
        event.accepted = true
    }
}
