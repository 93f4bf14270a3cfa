// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// Outer ids are read inside the components of this page. Qt 6.4's qmllint sees them only in
// bound components (pragma ComponentBehavior: Bound), and Qt 6.4 loads no bound component
// with a Loader and makes no bound list header or footer: those lines are left out of its
// unqualified-access check.

// Running one prompt: its template with a control for every field, the buttons below it
// and the bottom bar with Copy, the chosen AI services and More. Moves to the previous or
// next prompt of the opener's list without closing.
AppPage {
    id: page
    objectName: "promptSendPage"

    // Inputs of the opener.
    property string promptId: ""
    property var promptIds: []
    // Called with the shown prompt's id after a confirmed Delete, once the page has closed;
    // without one the page moves the prompt to the trash itself.
    property var deleteAction: null

    readonly property alias controller: send
    readonly property var body: PageLayout.computeBodyInsets(width)
    readonly property real labelLine: Math.ceil(labelMetrics.height)
    readonly property real barInset: 4
    readonly property real barHeight: 72 + labelLine + barInset
    readonly property color barColor: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b,
                                              (Theme.dark ? 234 : 243) / 255)
    property real slideT: 1

    background: Rectangle { color: Theme.surface }

    // However the page was popped (close button, Escape): inputs saved, message hidden.
    onClosed: {
        send.finish()
        Toasts.hide()
    }

    TextMetrics { id: labelMetrics; font: Theme.labelSmall; text: "Ag" }

    SendPageController {
        id: send
        promptId: page.promptId
        promptIds: page.promptIds
        bottomMargin: page.barHeight - page.barInset + 8
        onInfoMessage: message => Toasts.show(message, "", undefined, send.bottomMargin)
        onErrorMessage: message => Toasts.showError(message, "", undefined, send.bottomMargin)
        onHideMessage: Toasts.hide()
        onCloseRequested: page.closeSendPage()
        onEditRequested: page.editPrompt()
        onSnapshotRequested: direction => {
            page.takeKeys()
            const started = liveContent.grabToImage(result => {
                snapshot.source = result.url
                send.snapshotTaken()
            })
            if (!started)
                send.snapshotTaken()
        }
        onSlideStarted: direction => slide.restart()
        onMovingChanged: {
            // The picture stands in for the page from the moment the move has its direction.
            if (send.moveDirection !== 0)
                page.slideT = 0
            if (!send.moving)
                snapshot.source = ""
        }
        onShownChanged: {
            if (send.shownPromptId === scrollPositions.currentPromptId)
                return
            // Another prompt: it comes back where it was scrolled to, and the keys go to the
            // page once the new prompt is on screen, unless the user is typing somewhere.
            scroller.showAt(scrollPositions.switchTo(send.shownPromptId, scroller.contentY))
            // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
            // qmllint disable type
            Qt.callLater(page.focusShortcutsIfFree)
            // qmllint enable type
        }
    }

    PromptScrollPositions { id: scrollPositions }
    Component.onCompleted: scrollPositions.switchTo(send.shownPromptId, 0)

    NumberAnimation {
        id: slide
        target: page
        property: "slideT"
        from: 0
        to: 1
        duration: send.slideDuration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0]
    }

    function closeSendPage() {
        send.finish()
        Toasts.hide()
        page.close(undefined)
    }

    function textInputHasFocus() {
        const item = Window.activeFocusItem
        return item !== null && (item instanceof TextInput || item instanceof TextEdit)
    }

    function editPrompt() {
        Navigator.openPage(editorPage, { promptId: send.shownPromptId, toastBottomMargin: send.bottomMargin },
                           Navigator.defaultTransition, () => send.editFinished())
    }

    function deletePrompt() {
        const id = send.shownPromptId
        Navigator.showConfirmDialog(Tr.text("sendDeletePromptTitle"), Tr.text("trashItemWillMove"), ok => {
            if (!ok)
                return
            const action = page.deleteAction
            page.closeSendPage()
            if (typeof action === "function")
                action(id)
            else
                send.moveShownPromptToTrash()
        })
    }

    function focusShortcutsIfFree() {
        if (!textInputHasFocus() && !shortcutScope.activeFocus)
            shortcutScope.forceActiveFocus()
    }

    // The page's keys themselves take the focus: the focused control lets go of it, so that
    // a control the page keeps (a body that reads the same) does not take it back.
    property bool takingKeys: false
    function takeKeys() {
        // The focus passes through the control's scopes on its way out: nothing scrolls to them.
        takingKeys = true
        for (let item = Window.activeFocusItem; item && item !== shortcutScope; item = item.parent)
            item.focus = false
        shortcutScope.forceActiveFocus()
        takingKeys = false
    }

    function resetInputs() {
        shortcutScope.forceActiveFocus()
        send.resetInputs()
        // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
        // qmllint disable type
        Qt.callLater(page.focusShortcutsIfFree)
        // qmllint enable type
    }

    // A control reached by the keyboard scrolls into view, clear of the bottom bar.
    function revealFocused() {
        const item = Window.activeFocusItem
        if (takingKeys)
            return
        let inside = item
        while (inside && inside !== column)
            inside = inside.parent
        if (!item || !inside)
            return
        const r = item.mapToItem(column, 0, 0, item.width, item.height)
        const y = PageLayout.revealContentY(r.y - 20, r.y + r.height + 20, scroller.contentY, scroller.height,
                                            page.barHeight, 0, scroller.contentHeight - scroller.height)
        if (y !== scroller.contentY)
            scroller.contentY = y
        page.revealed = item
        page.revealedAt = scroller.contentY
    }
    Connections {
        target: page.Window.window
        // At quit the window's focus moves while the page is taken down, its id already gone.
        function onActiveFocusItemChanged() { if (page) page.revealFocused() }
    }
    // The control revealed last can still grow or move (a text area made taller than the
    // place that stood in for it, paragraphs above it made at their real height): it is
    // revealed again once the body has laid itself out, until the user scrolls elsewhere.
    property Item revealed: null
    property real revealedAt: -1
    function revealAgain() {
        if (page.revealed && page.revealed === Window.activeFocusItem && scroller.contentY === page.revealedAt
                && !scroller.moving)
            page.revealFocused()
    }
    Connections {
        target: column
        // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
        // qmllint disable type
        function onImplicitHeightChanged() { Qt.callLater(page.revealAgain) }
        // qmllint enable type
    }
    Connections {
        target: page.revealed
        // qmllint disable type
        function onHeightChanged() { Qt.callLater(page.revealAgain) }
        // qmllint enable type
    }

    function move(direction) {
        if (direction < 0 ? send.previousAvailable : send.nextAvailable)
            send.showAdjacentPrompt(direction)
    }

    // What a key that reached the page does (the forced shortcuts are taken earlier, by
    // `shortcuts`): the plain copy and arrow keys belong to a focused text input.
    function handleKey(event) {
        const intent = shortcuts.intent(event.key, event.modifiers, event.isAutoRepeat)
        if (intent.action === "")
            return
        if (!intent.forced && page.textInputHasFocus())
            return
        if (intent.action === "copy")
            send.copyPrompt()
        else if (intent.action === "share")
            send.sharePrompt()
        else
            page.move(intent.direction)
        event.accepted = true
    }

    SendPageShortcuts {
        id: shortcuts
        scope: shortcutScope
        firstStop: templateBody
        onCopyRequested: send.copyPrompt()
        onShareRequested: send.sharePrompt()
        onMoveRequested: direction => page.move(direction)
    }

    FocusScope {
        id: shortcutScope
        objectName: "PromptSendPageShortcuts"
        anchors.fill: parent
        focus: true
        Keys.onPressed: event => page.handleKey(event)
        Component.onCompleted: forceActiveFocus()

        // The page as it looked before a move, sliding out.
        Image {
            id: snapshot
            width: liveContent.width
            height: liveContent.height
            visible: send.moving && source != ""
            x: send.moveDirection < 0 ? page.slideT * page.width : -page.slideT * page.width
        }

        Item {
            id: liveContent
            objectName: "sendContent"
            width: parent.width
            height: parent.height
            enabled: !send.moving
            x: send.moving ? (send.moveDirection < 0 ? -(1 - page.slideT) * page.width : (1 - page.slideT) * page.width) : 0

            Rectangle { anchors.fill: parent; color: Theme.surface }

            Flickable {
                id: scroller
                objectName: "sendScroller"
                anchors.fill: parent
                contentWidth: width
                contentHeight: column.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                // A prompt's offset is applied while its body is still being laid out, so that
                // a body that grows in steps ends at the offset and not clamped to a first step.
                // Any other scroll in the meantime (the user's, a control revealed) wins.
                property real wantedY: -1
                property bool applyingWantedY: false
                function showAt(offset) {
                    wantedY = offset
                    applyWantedY()
                    settleScroll.restart()
                }
                function applyWantedY() {
                    if (wantedY < 0)
                        return
                    applyingWantedY = true
                    contentY = Math.min(wantedY, Math.max(0, contentHeight - height))
                    applyingWantedY = false
                }
                onContentHeightChanged: applyWantedY()
                onContentYChanged: if (!applyingWantedY) wantedY = -1
                Timer { id: settleScroll; interval: 400; onTriggered: scroller.wantedY = -1 }

                // A click on the background gives the keys back to the page; a double click edits.
                MouseArea {
                    width: scroller.width
                    height: Math.max(scroller.height, column.implicitHeight)
                    acceptedButtons: Qt.AllButtons
                    onPressed: mouse => {
                        if (mouse.button === Qt.LeftButton)
                            page.takeKeys()
                        send.contentPointerDown(0, mouse.buttons === Qt.LeftButton, Date.now(), Qt.point(mouse.x, mouse.y))
                    }
                    onPositionChanged: mouse => send.contentPointerMove(0, Qt.point(mouse.x, mouse.y))
                    onReleased: send.contentPointerUp(0, Date.now())
                    onCanceled: send.contentPointerCancel(0)
                }

                Column {
                    id: column
                    x: page.body.left
                    width: scroller.width - page.body.left - page.body.right
                    spacing: 0

                    // Header: category, title, previous/next and close.
                    Rectangle {
                        width: parent.width
                        height: 64
                        color: page.barColor
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 4
                            spacing: 8
                            CategoryMark {
                                category: send.category
                                size: 32
                                ToolTip.visible: categoryHover.hovered
                                // The category is a map from C++: Qt 6.4's qmllint cannot know its keys.
                                // qmllint disable type
                                ToolTip.text: send.category.name || ""
                                // qmllint enable type
                                HoverHandler { id: categoryHover }
                            }
                            Label {
                                objectName: "sendTitle"
                                Layout.fillWidth: true
                                text: send.displayTitle
                                font: Theme.titleLarge
                                color: Theme.onSurface
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                            ToolButton {
                                objectName: "previousButton"
                                enabled: send.previousAvailable
                                implicitWidth: 48
                                implicitHeight: 48
                                contentItem: ChevronIcon { button: parent; codePoint: 0xE5CB }
                                ToolTip.visible: hovered
                                ToolTip.text: Tr.text("navigationPrevious")
                                Accessible.name: ToolTip.text
                                onClicked: page.move(-1)
                            }
                            ToolButton {
                                objectName: "nextButton"
                                enabled: send.nextAvailable
                                implicitWidth: 48
                                implicitHeight: 48
                                contentItem: ChevronIcon { button: parent; codePoint: 0xE5CC }
                                ToolTip.visible: hovered
                                ToolTip.text: Tr.text("welcomeNext")
                                Accessible.name: ToolTip.text
                                onClicked: page.move(1)
                            }
                            CloseIconButton { onClicked: page.closeSendPage() }
                        }
                    }

                    Item { width: 1; height: 8 }

                    TemplateBody {
                        id: templateBody
                        objectName: "templateBody"
                        x: 16
                        width: parent.width - 32
                        rows: send.layoutRows
                        fields: send.fields
                        controller: send
                        screenWidth: page.width
                    }

                    Item { width: 1; height: 32 }

                    Flow {
                        width: parent.width
                        spacing: 8
                        layoutDirection: Qt.LeftToRight
                        leftPadding: Math.max(0, (width - implicitRowWidth) / 2)
                        // Mirrored (right to left) the row starts at the right edge.
                        rightPadding: leftPadding
                        readonly property real implicitRowWidth: resetButton.width + editButton.width + deleteButton.width + 16
                        FooterButton {
                            id: resetButton
                            objectName: "resetButton"
                            glyph: 0xF053
                            text: Tr.text("sendReset")
                            onClicked: page.resetInputs()
                        }
                        FooterButton {
                            id: editButton
                            objectName: "editButton"
                            glyph: 0xE3C9
                            text: Tr.text("commonEdit")
                            onClicked: page.editPrompt()
                        }
                        FooterButton {
                            id: deleteButton
                            objectName: "deleteButton"
                            glyph: 0xE92E
                            tint: Theme.error
                            text: Tr.text("commonDelete")
                            onClicked: page.deletePrompt()
                        }
                    }

                    Item { width: 1; height: 24 + page.barHeight }
                }
            }
        }

        // Bottom bar: Copy, the chosen services and More.
        SendBottomBar {
            controller: send
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: page.barHeight
            labelLine: page.labelLine
            inset: page.barInset
            color: page.barColor
            onMoreRequested: page.showChooser()
        }
    }

    function showChooser() {
        send.openChooser()
        const sheet = chooserComponent.createObject(Overlay.overlay, { controller: send })
        // The navigator gives the keys back to where they were (the More tile) as it closes.
        Navigator.openDialog(sheet, name => {
            sheet.destroy()
            if (name !== undefined && name !== null)
                // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
                // qmllint disable type
                Qt.callLater(() => send.sendToService(name))
                // qmllint enable type
        })
    }

    // Previous and next: the chevrons point the other way in right-to-left layouts.
    component ChevronIcon: Icon {
        property Item button
        size: 32
        color: button.enabled ? Theme.onSurface : Theme.outlineVariant
        // Outer ids, see the note at the top.
        // qmllint disable unqualified
        transform: Scale { origin.x: 16; xScale: (button as T.Control).mirrored ? -1 : 1 }
        // qmllint enable unqualified
    }

    // A text button of the footer with its icon before the label, both in `tint`.
    component FooterButton: Button {
        id: footerButton
        property int glyph: 0
        property color tint: Theme.primary
        flat: true
        contentItem: Row {
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: footerButton.glyph
                size: 18
                color: footerButton.tint
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: footerButton.text
                font: footerButton.font
                color: footerButton.tint
            }
        }
    }

    Component {
        id: editorPage
        PromptEditPage {}
    }

    Component {
        id: chooserComponent
        AiServiceChooser {}
    }
}
