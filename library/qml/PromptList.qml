// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// Outer ids are read inside the components of this list. Qt 6.4's qmllint sees them only in
// bound components (pragma ComponentBehavior: Bound), and Qt 6.4 makes no bound list header,
// footer or highlight: those lines are left out of its unqualified-access check.

// The prompts tab's list: one card per visible prompt, the trash banner above the trash,
// and the empty or loading state.
ListView {
    id: list
    objectName: "promptList"

    required property HomeController home
    property var body
    property real bottomRoom: 0

    model: home.prompts
    // The content stops at its ends; a pull past the top is the pull-to-sync gesture.
    boundsBehavior: Flickable.DragOverBounds
    boundsMovement: Flickable.StopAtBounds
    leftMargin: body.left
    rightMargin: body.right
    clip: true
    cacheBuffer: 400
    // Cards differ in height, so the list's full height is an estimate that changes as
    // cards are made: a thumb dragged to the bottom by pixels stops short of the last
    // card. At the bottom the list goes to its end.
    ScrollBar.vertical: ScrollBar {
        objectName: "promptScrollBar"
        readonly property bool atBottom: position + size >= 0.999
        onPositionChanged: if (pressed && atBottom) list.positionViewAtEnd()
        onPressedChanged: if (!pressed && atBottom) list.positionViewAtEnd()
    }

    readonly property real itemInset: 8
    readonly property real itemBottomGap: 8
    // A card on its way out (its prompt gone from the list) has no row any more.
    readonly property string currentId: keyboardCurrent && currentItem && (currentItem as PromptCard).row ? (currentItem as PromptCard).row.promptId : ""

    // The card the keyboard is on (Up and Down move it; the page's keys act on it).
    property bool keyboardCurrent: false
    onVisibleChanged: keyboardCurrent = false
    // The items at the top and the bottom of the view, for the page keys.
    function firstInView() { return indexAt(width / 2, contentY + 1) }
    function lastInView() { return indexAt(width / 2, contentY + height - 1) }
    // The keyboard's card is `index`, scrolled into view; at the ends the list goes to its
    // very ends (the header or the room below the last card shows).
    function moveCurrent(index) {
        keyboardCurrent = true
        currentIndex = index
        if (index === 0)
            positionViewAtBeginning()
        else if (index === count - 1)
            positionViewAtEnd()
        else
            positionViewAtIndex(index, ListView.Contain)
    }
    // Up and Down are the page's (its keys move the keyboard's card), also while the
    // list itself holds the focus.
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: true
    highlightMoveDuration: 120
    highlight: Item {
        z: 2
        // Outer ids, see the note at the top.
        // qmllint disable unqualified
        visible: list.keyboardCurrent
        // qmllint enable unqualified
        Rectangle {
            anchors.fill: parent
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            anchors.leftMargin: list.itemInset
            anchors.rightMargin: list.itemInset
            anchors.bottomMargin: list.itemBottomGap
            // qmllint enable unqualified
            radius: 16
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
        }
    }

    onContentYChanged: home.bars.scrolled(contentY, atYBeginning, atYEnd,
                                           verticalVelocity > 0 ? 1 : verticalVelocity < 0 ? -1 : 0)

    header: Column {
        // Outer ids, see the note at the top.
        // qmllint disable unqualified
        width: list.width - list.leftMargin - list.rightMargin
        visible: list.home.nav.trashView
        // qmllint enable unqualified
        height: visible ? implicitHeight : 0
        spacing: 8
        topPadding: 8
        bottomPadding: 8
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.text("trashAutoDeleteNotice")
            color: Theme.onSurfaceMuted
            font: Theme.bodyMedium
        }
        Button {
            objectName: "emptyTrashButton"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            enabled: !list.home.query.beforeSearchEmpty
            text: Tr.text("trashEmptyNow")
            onClicked: list.home.actions.emptyTrash()
            // qmllint enable unqualified
        }
        Rectangle {
            width: parent.width
            height: 1
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            visible: list.home.query.beforeSearchEmpty
            // qmllint enable unqualified
            color: Theme.outlineVariant
        }
    }
    // Outer ids, see the note at the top.
    // qmllint disable unqualified
    footer: Item { width: 1; height: list.bottomRoom }
    // qmllint enable unqualified

    delegate: PromptCard {
        required property var model
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        // Outer ids, see the note at the top.
        // qmllint disable unqualified
        home: list.home
        // qmllint enable unqualified
        row: model
    }

    // Cards come and go animated only while the user watches the loaded library.
    ShownChanges {
        id: shown
        item: list
        ready: list.home.library.promptsLoaded
    }
    add: Transition {
        enabled: shown.watched
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.25; to: 1; duration: 300; easing.type: Easing.OutCubic }
    }
    remove: Transition {
        enabled: shown.watched
        NumberAnimation { property: "opacity"; to: 0; duration: 300; easing.type: Easing.OutCubic }
    }
    displaced: Transition {
        enabled: shown.watched
        NumberAnimation { property: "y"; duration: 300; easing.type: Easing.OutCubic }
    }

    LinkLabel {
        objectName: "promptsEmptyText"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: list.count === 0 && list.home.query.emptyTextKey !== ""
        controller: list.home.query
        source: list.home.query.emptyTextKey === "libraryNoMatchingItemsIn"
                ? Tr.format("libraryNoMatchingItemsIn", { category: list.home.query.filterCategoryName })
                : list.home.query.emptyTextKey !== "" ? Tr.text(list.home.query.emptyTextKey) : ""
        onLinkActivated2: list.home.query.emptyTextKey === "libraryNoMatchingItemsIn" ? list.home.clearPromptFilter()
                                                                                 : list.home.actions.openSampleLibrary()
    }
    Label {
        anchors.centerIn: parent
        width: parent.width - 32
        visible: list.home.library.loadError !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Tr.text("syncStatusError") + "\n" + list.home.library.loadError
        color: Theme.error
    }
    // Made only while loading: the indicator's fade-out runs on the render thread, and in a
    // window that has not been shown (a start at login) it would tick the animation timer
    // every 16 ms until the window first appears.
    Loader {
        anchors.centerIn: parent
        active: list.count === 0 && !list.home.library.promptsLoaded && list.home.library.loadError === ""
        sourceComponent: BusyIndicator {
            width: 32
            height: 32
            running: true
        }
    }
}
