// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// Outer ids are read inside the components of this list. Qt 6.4's qmllint sees them only in
// bound components (pragma ComponentBehavior: Bound), and Qt 6.4 makes no bound list footer
// or highlight: those lines are left out of its unqualified-access check.

// The categories tab: one row per live category, or the empty or loading state.
ListView {
    id: list
    objectName: "categoryList"

    required property HomeController home
    property var body
    property real bottomRoom: 0

    model: home.categories
    // The content stops at its ends; a pull past the top is the pull-to-sync gesture.
    boundsBehavior: Flickable.DragOverBounds
    boundsMovement: Flickable.StopAtBounds
    leftMargin: body.left
    rightMargin: body.right
    topMargin: 4
    clip: true
    ScrollBar.vertical: ScrollBar {}
    // Outer ids, see the note at the top.
    // qmllint disable unqualified
    footer: Item { width: 1; height: list.bottomRoom }
    // qmllint enable unqualified

    readonly property real itemInset: 0
    readonly property real itemBottomGap: 0
    readonly property string currentId: keyboardCurrent && currentItem ? (currentItem as CategoryRow).categoryId : ""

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

    // The list outlives its controller by a moment when the page goes.
    onContentYChanged: if (home) home.bars.scrolled(contentY, atYBeginning, atYEnd,
                                                     verticalVelocity > 0 ? 1 : verticalVelocity < 0 ? -1 : 0)

    delegate: CategoryRow {
        required property var model
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        // Outer ids, see the note at the top.
        // qmllint disable unqualified
        home: list.home
        // qmllint enable unqualified
        categoryId: model.categoryId
        name: model.displayName
        categoryColor: model.categoryColor
        glyph: model.glyph
        count: model.livePromptCount
        selected: model.selected
        // Outer ids, see the note at the top.
        // qmllint disable unqualified
        selectMode: list.home.nav.mode === HomeMode.Select
        onTapped: list.home.onCategoryRowTap(model.categoryId)
        onLongPressed: list.home.onCategoryLongPress(model.categoryId)
        // qmllint enable unqualified
    }

    add: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
    }
    remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 300; easing.type: Easing.OutCubic } }
    displaced: Transition { NumberAnimation { property: "y"; duration: 300; easing.type: Easing.OutCubic } }

    LinkLabel {
        anchors.centerIn: parent
        width: parent.width - 32
        visible: list.count === 0 && list.home.library.categoriesLoaded
        controller: list.home.query
        source: Tr.text("libraryEmptyCategories")
        onLinkActivated2: list.home.actions.openSampleLibrary()
    }
    // Made only while loading: the indicator's fade-out runs on the render thread, and in a
    // window that has not been shown (a start at login) it would tick the animation timer
    // every 16 ms until the window first appears.
    Loader {
        anchors.centerIn: parent
        active: list.count === 0 && !list.home.library.categoriesLoaded
        sourceComponent: BusyIndicator {
            width: 32
            height: 32
            running: true
        }
    }
}
