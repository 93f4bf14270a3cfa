// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.Templates

// A text field on a row of its own: an outlined text area of a few lines, with the paste or
// clear button in its top corner. Tab moves on, as in every other field.
FieldControl {
    id: control

    property alias model: model

    readonly property real vMargin: 8
    readonly property Item editor: areaEditor
    // Right to left (the interface's direction): the button and the text's padding change sides.
    readonly property bool layoutMirrored: LayoutMirroring.enabled

    implicitWidth: windowWidth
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
            if (focus)
                areaEditor.forceActiveFocus()
            else if (areaEditor.activeFocus)
                areaEditor.focus = false
        }
        onErrorMessage: message => Toasts.showError(message, "", undefined, control.page ? control.page.bottomMargin : 0)
    }

    // A value written from outside (paste, clear, reset) leaves the caret after its end, where
    // typing goes on.
    function syncEditor() {
        if (areaEditor.text !== model.text) {
            areaEditor.text = model.text
            areaEditor.cursorPosition = areaEditor.length
        }
    }
    Connections { target: model; function onTextChanged() { control.syncEditor() } }

    TextMetrics { id: lineMetrics; font: Theme.bodyLarge; text: "Ag" }

    InputBox {
        id: box
        y: control.vMargin
        width: control.width
        implicitHeight: areaEditor.implicitHeight
        height: implicitHeight
        focused: areaEditor.activeFocus
        missing: control.missing
        hovered: boxHover.hovered
        HoverHandler { id: boxHover }

        TextArea {
            id: areaEditor
            focus: true
            objectName: "fieldText"
            Accessible.name: model.hint
            readonly property real lineHeight: Math.ceil(lineMetrics.height)
            width: parent.width
            implicitHeight: Math.min(Math.max(contentHeight, model.minLines * lineHeight),
                                     model.maxLines * lineHeight) + topPadding + bottomPadding
            text: model.text
            readOnly: model.readOnly
            selectByMouse: !model.readOnly
            wrapMode: TextEdit.Wrap
            font: Theme.bodyLarge
            color: Theme.onSurface
            placeholderText: model.hint
            placeholderTextColor: Theme.onSurfaceMuted
            padding: 8
            topPadding: 8
            bottomPadding: 8
            // Room for the button in its corner: the top right, or the top left in
            // right-to-left layouts.
            leftPadding: control.layoutMirrored ? 44 : 8
            rightPadding: control.layoutMirrored ? 8 : 44
            horizontalAlignment: TextEdit.AlignLeft
            background: null
            onTextChanged: if (text !== model.text) model.edit(text)
            Keys.onTabPressed: event => control.moveFocus(true, event)
            Keys.onBacktabPressed: event => control.moveFocus(false, event)
        }
        InputIconButton {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 1
            objectName: model.hasText ? "clearButton" : "pasteButton"
            codePoint: model.hasText ? 0xE14C : 0xE14F
            iconSize: 18
            tip: Tr.text(model.hasText ? "commonClear" : "commonPaste")
            available: !control.preview
            onActivated: model.hasText ? model.clear() : model.paste()
        }
    }

    function moveFocus(forward, event) {
        const next = areaEditor.nextItemInFocusChain(forward)
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        event.accepted = true
    }
}
