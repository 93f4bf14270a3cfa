// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// Creating or editing one prompt: title, template body and category. Closes with the
// saved prompt's id, or without a result when left without saving.
AppPage {
    id: page
    objectName: "promptEditPage"

    // Inputs of the opener.
    property string promptId: ""
    property var initialText: undefined
    property var initialCategoryId: undefined
    property real toastBottomMargin: -1

    readonly property var body: PageLayout.computeBodyInsets(width)
    readonly property alias controller: editor
    readonly property alias bodyField: bodyField

    // Back requests and Escape go through the discard question until the page may go.
    canDismiss: editor.allowPop

    PromptEditorController {
        id: editor
        promptId: page.promptId
        initialText: page.initialText
        initialCategoryId: page.initialCategoryId
        onCloseRequested: result => page.close(result)
        onDiscardConfirmationRequested: (title, message) =>
            Navigator.showConfirmDialog(title, message, ok => editor.answerDiscard(ok))
        onInfoMessage: message => Toasts.show(message, "", undefined, page.toastBottomMargin)
        onSaveFailed: message => Toasts.showError(message)
    }

    function insertField(row) {
        // An unfinished input-method composition is committed first, so that it is not
        // lost or doubled by the edit.
        // Qt 6.4's qmllint has Qt.inputMethod as a plain QObject (an InputMethod at run time).
        // qmllint disable type
        Qt.inputMethod.commit()
        // qmllint enable type
        const start = bodyField.everFocused ? bodyField.selectionStart : -1
        const end = bodyField.everFocused ? bodyField.selectionEnd : -1
        const plan = editor.snippetInsertion(row, start, end)
        // The plan is a map from C++ (snippet, start, end, selection): Qt 6.4's qmllint cannot know its keys.
        // qmllint disable type
        if (plan.snippet === undefined)
            return
        // One remove and one insert keep the field's undo history.
        if (plan.end > plan.start)
            bodyField.remove(plan.start, plan.end)
        bodyField.insert(plan.start, plan.snippet)
        bodyField.select(plan.selectionStart, plan.selectionEnd)
        // qmllint enable type
        bodyField.forceActiveFocus()
    }

    function showInsertFieldMenu() {
        const sheet = insertMenuComponent.createObject(Overlay.overlay)
        Navigator.openDialog(sheet, row => {
            if (row !== undefined && row !== null)
                page.insertField(row)
            sheet.destroy()
        })
    }

    Component {
        id: insertMenuComponent
        InsertFieldMenu {}
    }

    Keys.onPressed: event => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_S && (event.modifiers === Qt.ControlModifier || event.modifiers === Qt.MetaModifier)) {
            editor.save()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
            editor.requestClose()
            event.accepted = true
        }
    }

    Flickable {
        id: scroller
        objectName: "bodyScroller"
        anchors.fill: parent
        anchors.leftMargin: page.body.left
        anchors.rightMargin: page.body.right
        // A mouse drag selects text; the wheel scrolls.
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        WheelHandler {
            target: null
            onWheel: event => {
                const limit = Math.max(0, scroller.contentHeight - scroller.height)
                scroller.contentY = Math.max(0, Math.min(limit, scroller.contentY - event.angleDelta.y / 2))
            }
        }

        // Fills at least the height between the top bar and the save button; the flickable
        // keeps the caret in view, clear of the bar above and the buttons below.
        TextArea.flickable: TextArea {
            id: bodyField
            objectName: "bodyField"
            property bool everFocused: false
            leftPadding: 20
            rightPadding: 20
            topPadding: topBar.height + 20
            bottomPadding: fab.reservedHeight + 16 + 56 + 30
            placeholderText: Tr.text("editorPromptHint")
            Accessible.name: Tr.text("editorPromptHint")
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            persistentSelection: true
            font: Theme.bodyLarge
            color: Theme.onSurface
            placeholderTextColor: Theme.onSurfaceVariant
            background: null
            // Filled once; the controller follows the edits in the document from then on.
            Component.onCompleted: {
                text = editor.content
                editor.bodyDocument = textDocument
                if (editor.isNew)
                    forceActiveFocus()
            }
            onActiveFocusChanged: if (activeFocus) everFocused = true
        }
    }

    // The translucent top bar: category picker, title, close.
    Rectangle {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, (Theme.dark ? 234 : 243) / 255)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: page.body.left + 8
            anchors.rightMargin: page.body.right + 4
            spacing: 4

            CategoryPickerButton {
                id: picker
                objectName: "categoryPicker"
                categories: editor.categories
                selectedIndex: editor.selectedCategoryIndex
                selected: editor.selectedCategory
                onChosen: id => editor.selectedCategoryId = id
            }
            TextField {
                id: titleField
                objectName: "titleField"
                Layout.fillWidth: true
                placeholderText: Tr.text("editorTitleHint")
                Accessible.name: Tr.text("editorTitleHint")
                font: Theme.titleLarge
                color: Theme.onSurface
                background: null
                Component.onCompleted: text = editor.title
                onTextChanged: editor.title = text
                onAccepted: bodyField.forceActiveFocus()
            }
            CloseIconButton {
                objectName: "closeButton"
                onClicked: editor.requestClose()
            }
        }
    }

    RoundButton {
        id: insertButton
        objectName: "insertButton"
        anchors.right: parent.right
        anchors.rightMargin: page.body.right + 16
        anchors.bottom: fab.top
        anchors.bottomMargin: 16 - 8
        width: 56
        height: 56
        Material.elevation: 0
        Material.background: Theme.secondaryContainer
        background: ButtonBackground {
            control: insertButton
            fill: Theme.secondaryContainer
            restingElevation: 0
            radius: width / 2
        }
        contentItem: Icon { codePoint: 0xEA20; size: 28; color: Theme.onSecondaryContainer }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: Tr.text("editorInsert")
        Accessible.name: Tr.text("editorInsert")
        onClicked: page.showInsertFieldMenu()
    }

    GradientFab {
        id: fab
        objectName: "saveButton"
        text: editor.isNew ? Tr.text("commonCreate") : Tr.text("commonSave")
        actionEnabled: editor.canSave
        busy: editor.saving
        backdropColor: topBar.color
        onClicked: editor.save()
    }

    // Control+I opens the insert-field menu from the keyboard.
    Shortcut {
        sequence: "Ctrl+I"
        enabled: page.StackView.status === StackView.Active
        autoRepeat: false
        onActivated: page.showInsertFieldMenu()
    }
}
