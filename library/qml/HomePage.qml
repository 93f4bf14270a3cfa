// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// The application's home route: the prompts, categories and settings tabs with their
// list modes. State and actions are the controller's; this page lays them out.
AppPage {
    id: page
    objectName: "homePage"
    canDismiss: false

    // This module's pages opened from here, by their addresses, so that their files are
    // compiled when they first open rather than with the home page at start-up. The
    // editor, send, welcome and about pages belong to other modules: the navigator gives
    // them by their route names.
    property url sampleLibraryPageUrl: Qt.resolvedUrl("SampleLibraryPage.qml")
    readonly property url categoryDialogUrl: Qt.resolvedUrl("CategoryEditDialog.qml")

    readonly property alias home: controller
    readonly property var body: PageLayout.computeBodyInsets(width)
    // Room below the lists' last items for the bottom bar and the floating button. It
    // does not follow the bar's showing and hiding: the bar follows the scrolling, which
    // would follow the room.
    readonly property real bottomRoom: controller.nav.mode === HomeMode.View && !controller.nav.searchOpen ? 56 + 8 + 28 : 8
    // What the toasts keep clear of while this page shows: the bar with the floating
    // button docked in it, or the strip that stands in for the bar.
    readonly property real toastRoom: controller.bars.bottomVisible ? 56 + 28 : controller.bars.stripVisible ? 48 : 0
    property bool welcomeOpened: false

    // Every attached tool tip of the window is one shared popup, and some name a
    // category (a card's badge): its text is plain, so markup in a name never loads
    // anything.
    Component.onCompleted: {
        const tip = ToolTip.toolTip
        if (tip && tip.contentItem && tip.contentItem.textFormat !== undefined)
            tip.contentItem.textFormat = Text.PlainText
    }

    HomeController {
        id: controller
        navigator: requests
    }
    Binding {
        target: Toasts
        property: "pageBottomRoom"
        value: page.toastRoom
        when: page.StackView.status === StackView.Active
        restoreMode: Binding.RestoreValue
    }
    PageRequests {
        id: requests
        onRequested: (id, kind, args) => page.answer(id, kind, args)
    }
    LibraryTransferController {
        id: transfer
        navigator: requests
        settingsShown: controller.nav.tab === HomeTab.Settings
    }
    FirstRunController {
        id: firstRun
        navigator: requests
    }

    function openRoute(name, properties, requestId, transition) {
        const component = Navigator.route(name)
        const opened = Navigator.openPage(component, properties, transition || Navigator.defaultTransition,
                                          result => requests.finish(requestId, result))
        if (!opened)
            requests.finish(requestId, undefined)
    }

    // The sample library slides up; done(added) runs when it has closed.
    function openSampleLibrary(done) {
        const opened = Navigator.openPage(Qt.createComponent(sampleLibraryPageUrl), {}, Navigator.slideUpTransition,
                                          result => done(result === true))
        if (!opened)
            done(false)
    }

    function answer(id, kind, args) {
        switch (kind) {
        case "confirm":
            Navigator.showConfirmDialog(args.title, args.message, ok => requests.finish(id, ok))
            break
        case "editor":
            openRoute("editorPage", { promptId: args.promptId || "",
                                      initialCategoryId: args.initialCategoryId ? args.initialCategoryId : undefined,
                                      toastBottomMargin: page.bottomRoom }, id)
            break
        case "send":
            openRoute("sendPage", { promptId: args.promptId, promptIds: args.promptIds,
                                    deleteAction: promptId => controller.actions.trashOnePrompt(promptId) }, id)
            break
        case "sampleLibrary":
            openSampleLibrary(added => requests.finish(id, added))
            break
        case "categoryDialog": {
            const dialog = Navigator.pushPage(Qt.createComponent(categoryDialogUrl), { categoryId: args.categoryId || "", showHint: args.showHint },
                                              Navigator.defaultTransition, result => requests.finish(id, result))
            if (!dialog)
                requests.finish(id, undefined)
            break
        }
        case "share":
            // No share sheet on this desktop: the text goes to the clipboard.
            if (requests.copyText(args.text)) {
                Toasts.show(Tr.text("commonCopiedToClipboard"))
                requests.finish(id, "success")
            } else {
                requests.finish(id, "unavailable")
            }
            break
        default:
            requests.finish(id, undefined)
        }
    }

    function openWelcome() {
        const welcome = Navigator.pushPage(Navigator.route("welcomePage"), {}, Navigator.defaultTransition)
        if (!welcome)
            return
        welcome.onDone = function() {
            Shell.finishFirstRun()
            welcome.close(true)
        }
        // After the welcome page: the sample library for a user without prompts.
        welcome.closed.connect(result => firstRun.welcomeClosed(result === true))
    }

    StackView.onActivated: {
        keys.forceActiveFocus()
        if (Shell.firstRun && !welcomeOpened) {
            welcomeOpened = true
            firstRun.begin()
            // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
            // qmllint disable type
            Qt.callLater(openWelcome)
            // qmllint enable type
        }
        // The bottom bar first shows 500 ms after the start, when the list is at its top.
        startupTimer.start()
    }
    Timer {
        id: startupTimer
        interval: 500
        onTriggered: if (page.currentList().contentY <= page.currentList().originY) controller.bars.showBottom()
    }

    // Up, Down, Page Up, Page Down, Home and End move the keyboard through the cards or
    // rows; Space, Return and the menu key act on the one it is on.
    function listKey(event) {
        const list = controller.nav.tab === HomeTab.Prompts ? promptList : controller.nav.tab === HomeTab.Categories ? categoryTab.item : null
        if (!list || controller.nav.reordering || controller.nav.searchOpen)
            return false
        const target = controller.nav.listKeyTarget(event.key, event.modifiers, list.keyboardCurrent ? list.currentIndex : -1,
                                                list.count, list.firstInView(), list.lastInView())
        if (target >= 0) {
            list.moveCurrent(target)
            return true
        }
        if (event.key === Qt.Key_Down || event.key === Qt.Key_Up)
            return true
        if (list.currentId === "")
            return false
        const menuKey = event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)
        if (menuKey && list === promptList) {
            list.currentItem.openMenu()
            return true
        }
        return controller.onItemKey(list.currentId, event.key, event.modifiers)
    }

    function currentList() {
        if (controller.nav.reordering)
            return reorderTab.item
        return controller.nav.tab === HomeTab.Categories && categoryTab.item ? categoryTab.item : controller.nav.tab === HomeTab.Settings && settingsList.item ? settingsList.item : promptList
    }

    Connections {
        target: controller
        function onJumpToTopRequested() { page.currentList().positionViewAtBeginning() }
        function onAnimateToTopRequested() {
            const list = page.currentList()
            toTop.target = list
            toTop.from = list.contentY
            // A list still at its beginning (above its first item by its top margin, as a
            // list just shown is) stays there: a move down to its first item would read as
            // a scroll down, which hides the bottom bar.
            toTop.to = Math.max(list.originY - list.topMargin, Math.min(list.contentY, list.originY))
            toTop.restart()
        }
        function onScrollToPromptRequested(index) { promptList.positionViewAtIndex(index, ListView.Beginning) }
        function onScrollToCategoryRequested(index) {
            categoryTab.wanted = true
            (categoryTab.item as ListView).positionViewAtIndex(index, ListView.Beginning)
        }
        function onSearchFocusRequested(focus) {
            if (focus)
                return
            // The page's scope would give the focus back to the field it last held.
            topBar.searchField.focus = false
            keys.forceActiveFocus()
        }
    }
    NumberAnimation {
        id: toTop
        property: "contentY"
        duration: 500
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1, 1]
    }

    FocusScope {
        id: keys
        objectName: "homeKeys"
        anchors.fill: parent
        focus: true
        Keys.onPressed: event => {
            if (controller.handleKey(event.key, event.text, event.modifiers, true, event.isAutoRepeat)) {
                event.accepted = true
            } else if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
                // The route guard: a refused pop leaves the current mode instead.
                controller.onPopRequest()
                event.accepted = true
            } else {
                event.accepted = page.listKey(event)
            }
        }

        // While the top bar has scrolled away, content fades out under the window's edge.
        Rectangle {
            objectName: "topFade"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 16
            z: 2
            opacity: controller.bars.floatingTop && controller.bars.topHidden ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 375; easing.type: Easing.InOutCubic } }
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, Theme.dark ? 0.85 : 0.78) }
                GradientStop { position: 0.5; color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, Theme.dark ? 0.85 : 0.78) }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
        HomeTopBar {
            id: topBar
            anchors.left: parent.left
            anchors.right: parent.right
            y: controller.bars.floatingTop && controller.bars.topHidden ? -height : 0
            visible: !controller.dropHover
            z: 2
            home: controller
            body: page.body
            onShareClicked: anchor => controller.actions.shareSelectedPrompts(anchor)
            Behavior on y { NumberAnimation { duration: 375; easing.type: Easing.InOutCubic } }
        }

        Item {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: topBar.bottom
            anchors.bottom: parent.bottom
            visible: !controller.dropHover

            PromptList {
                id: promptList
                anchors.fill: parent
                visible: controller.nav.tab === HomeTab.Prompts && !controller.nav.reordering
                home: controller
                body: page.body
                bottomRoom: page.bottomRoom
            }
            // Made when the categories tab first shows (or a category is to be scrolled
            // to), then kept with its scroll position: a start shows the prompts.
            Loader {
                id: categoryTab
                property bool wanted: false
                anchors.fill: parent
                visible: controller.nav.tab === HomeTab.Categories && !controller.nav.reordering
                onVisibleChanged: if (visible) wanted = true
                active: wanted || visible
                onActiveChanged: if (active && !item) setSource(Qt.resolvedUrl("CategoryList.qml"),
                                                                { home: controller, body: page.body, bottomRoom: page.bottomRoom })
                onLoaded: {
                    item.body = Qt.binding(() => page.body)
                    item.bottomRoom = Qt.binding(() => page.bottomRoom)
                }
            }
            // Made when reorder mode first starts, then kept.
            Loader {
                id: reorderTab
                property bool wanted: false
                anchors.fill: parent
                anchors.leftMargin: page.body.left
                anchors.rightMargin: page.body.right
                visible: controller.nav.reordering
                onVisibleChanged: if (visible) wanted = true
                active: wanted || visible
                onActiveChanged: if (active && !item) setSource(Qt.resolvedUrl("ReorderList.qml"),
                                                                { objectName: "reorderList", home: controller, bottomRoom: page.bottomRoom })
                onLoaded: item.bottomRoom = Qt.binding(() => page.bottomRoom)
            }
            PullToSync {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                z: 1
                home: controller
                list: controller.nav.tab === HomeTab.Prompts ? promptList : controller.nav.tab === HomeTab.Categories ? categoryTab.item as Flickable : null
            }
            SettingsTab {
                id: settingsList
                anchors.fill: parent
                selected: controller.nav.tab === HomeTab.Settings
                body: page.body
                bottomRoom: page.bottomRoom
                onAboutClicked: Navigator.pushPage(Navigator.route("aboutPage"), {}, Navigator.slideUpTransition)
                // After the settings changed the library: all live prompts, filter and trash
                // view cleared.
                onShowPrompts: controller.selectHomeTab(HomeTab.Prompts, false, true)
                openSampleLibrary: done => page.openSampleLibrary(done)
                exportData: () => transfer.exportData()
                importData: () => transfer.importData()
            }
        }

        HomeBottomBar {
            id: bottomBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            z: 3
            home: controller
            body: page.body
        }
        HomeFab {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 28
            z: 4
            visible: controller.bars.bottomVisible
            home: controller
        }

        // While the bar hides on scroll: a strip that brings it back, and Back to top.
        Item {
            objectName: "bottomStrip"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 48
            z: 3
            opacity: controller.bars.stripVisible ? 1 : 0
            // Faded out it is not drawn at all: at opacity 0 it would still be rendered.
            visible: opacity > 0
            enabled: controller.bars.stripVisible
            Behavior on opacity { NumberAnimation { duration: 375; easing.type: Easing.InOutCubic } }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 0.5; color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, Theme.dark ? 0.85 : 0.78) }
                }
            }
            MouseArea {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 32
                onClicked: controller.bars.showBottom()
            }
            IconButton {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                codePoint: HomeIcons.backToTop
                iconSize: 32
                iconColor: hovered ? Theme.onSurfaceVariant : Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g, Theme.onSurfaceVariant.b, 152 / 255)
                tip: Tr.text("libraryBackToTop")
                onClicked: controller.animateToTopRequested()
            }
        }
    }

    // Shown while a file is dragged over the window, in place of the bars and the list.
    Column {
        objectName: "dropNotice"
        anchors.centerIn: parent
        visible: controller.dropHover
        spacing: 16
        Icon { anchors.horizontalCenter: parent.horizontalCenter; codePoint: HomeIcons.importFile; size: 128; color: Theme.primary }
        Label { text: Tr.text("libraryDropJsonHint"); font: Theme.titleMedium; color: Theme.onSurface }
    }

    // The drop target covers the whole window and stays enabled while the notice hides
    // everything else; a drop imports the one JSON file among the dropped items.
    DropArea {
        objectName: "dropTarget"
        anchors.fill: parent
        z: 10
        keys: ["text/uri-list"]
        onEntered: drag => {
            drag.accept(Qt.CopyAction)
            controller.dropHover = true
        }
        onExited: controller.dropHover = false
        onDropped: drop => {
            controller.dropHover = false
            drop.accept(Qt.CopyAction)
            transfer.importDropped(drop.urls)
        }
    }
}
