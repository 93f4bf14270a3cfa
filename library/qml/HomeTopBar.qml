// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// The main page's top bar: title, leading button and actions for each tab and mode.
Item {
    id: bar

    required property HomeController home
    property var body
    readonly property int mode: home.nav.mode
    readonly property alias searchField: field
    signal shareClicked(var anchor)

    height: 56

    // The bar's buttons are Tab stops in reading order; a click on one leaves the keys
    // with the page (type-to-search, Up and Down through the cards).
    component BarButton: IconButton { focusPolicy: Qt.TabFocus }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.body.left + 4
        anchors.rightMargin: bar.body.right + 4
        spacing: 4

        BarButton {
            objectName: "closeModeButton"
            visible: bar.mode === HomeMode.Select || bar.mode === HomeMode.Reorder
            codePoint: HomeIcons.close
            tip: Tr.text("commonCancel")
            onClicked: bar.mode === HomeMode.Select ? bar.home.exitSelectMode() : bar.home.cancelReorder()
        }

        // Title
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            PromptFilterChooser {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: bar.home.nav.tab === HomeTab.Prompts && bar.mode === HomeMode.View && !bar.home.nav.searchOpen
                home: bar.home
            }
            RowLayout {
                anchors.fill: parent
                visible: bar.home.nav.tab === HomeTab.Prompts && bar.mode === HomeMode.View && bar.home.nav.searchOpen
                Icon { codePoint: HomeIcons.search; size: 32; color: Theme.onSurfaceVariant }
                TextField {
                    id: field
                    objectName: "searchField"
                    Layout.fillWidth: true
                    font: Theme.titleLarge
                    background: Item {}
                    // The hint quotes the filtered category's name; the style's
                    // placeholder would draw markup in it, this one is plain text.
                    Label {
                        objectName: "searchHint"
                        x: field.leftPadding
                        y: field.topPadding
                        width: field.width - field.leftPadding - field.rightPadding
                        height: field.height - field.topPadding - field.bottomPadding
                        visible: field.length === 0 && field.preeditText === ""
                        text: bar.home.query.hint
                        textFormat: Text.PlainText
                        font: field.font
                        color: field.placeholderTextColor
                        verticalAlignment: field.verticalAlignment
                        horizontalAlignment: field.effectiveHorizontalAlignment
                        elide: Text.ElideRight
                    }
                    Accessible.description: bar.home.query.hint
                    onTextEdited: bar.home.setSearchText(text)
                    Keys.onPressed: event => {
                        if (bar.home.handleKey(event.key, event.text, event.modifiers, true, event.isAutoRepeat))
                            event.accepted = true
                    }
                }
                BarButton {
                    id: clearButton
                    objectName: "searchClearButton"
                    codePoint: HomeIcons.clear
                    tip: Tr.text("commonCancel")
                    onClicked: bar.home.closeSearch()
                    // Its tip beside it, within the bar: the shared one would flip below it,
                    // over the first card's menu button, and the pointer that opened the
                    // search rests on this button.
                    ToolTip.visible: false
                    ToolTip {
                        objectName: "searchClearTip"
                        visible: (clearButton.hovered || clearButton.visualFocus) && clearButton.tip !== ""
                        delay: 600
                        text: clearButton.tip
                        x: clearButton.mirrored ? clearButton.width + 4 : -implicitWidth - 4
                        y: (clearButton.height - implicitHeight) / 2
                    }
                }
            }
            Label {
                anchors.fill: parent
                anchors.leftMargin: 12
                verticalAlignment: Text.AlignVCenter
                visible: bar.mode === HomeMode.Select || bar.mode === HomeMode.Reorder || (bar.mode === HomeMode.View && bar.home.nav.tab !== HomeTab.Prompts)
                text: bar.mode === HomeMode.Select ? String(bar.home.selection.count)
                    : bar.mode === HomeMode.Reorder ? Tr.text("libraryReorder")
                    : bar.home.nav.tab === HomeTab.Categories ? Tr.text("libraryCategories") : Tr.text("settingsTitle")
                font: Theme.titleLarge
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                visible: bar.mode === HomeMode.ReorderDrag
                spacing: 12
                Icon { codePoint: HomeIcons.drag; color: Theme.onSurfaceVariant }
                Label {
                    Layout.fillWidth: true
                    text: Tr.text("libraryDragToReorder")
                    font: Theme.titleLarge
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
            }
        }

        // Prompts tab, view mode, search closed.
        BarButton {
            objectName: "pinButton"
            visible: bar.home.nav.tab === HomeTab.Prompts && bar.mode === HomeMode.View && !bar.home.nav.searchOpen && bar.home.bars.desktop
            codePoint: HomeIcons.pin
            iconColor: bar.home.bars.keepOnTop ? Theme.primary : Theme.onSurfaceVariant
            tip: Tr.text(bar.home.bars.keepOnTop ? "windowUnpin" : "windowPin")
            onClicked: bar.home.actions.togglePinWindow()
            background: Rectangle {
                anchors.centerIn: parent
                width: 48
                height: 48
                radius: 24
                visible: bar.home.bars.keepOnTop
                color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 44 / 255)
            }
        }
        BarButton {
            objectName: "collapseAllButton"
            visible: bar.home.nav.tab === HomeTab.Prompts && bar.mode === HomeMode.View && !bar.home.nav.searchOpen
            enabled: !bar.home.query.beforeSearchEmpty
            codePoint: bar.home.query.allCollapsed ? HomeIcons.unfold : HomeIcons.fold
            tip: Tr.text(bar.home.query.allCollapsed ? "libraryExpandAll" : "libraryCollapseAll")
            onClicked: bar.home.actions.setVisiblePromptsCollapsed(!bar.home.query.allCollapsed)
        }
        BarButton {
            objectName: "searchButton"
            visible: bar.home.nav.tab === HomeTab.Prompts && bar.mode === HomeMode.View && !bar.home.nav.searchOpen
            enabled: !bar.home.query.beforeSearchEmpty
            codePoint: HomeIcons.search
            iconSize: 32
            tip: Tr.text("librarySearch")
            onClicked: bar.home.openSearch("")
        }
        // Categories tab, view mode.
        Button {
            objectName: "reorderCategoriesButton"
            visible: bar.home.nav.tab === HomeTab.Categories && bar.mode === HomeMode.View
            enabled: bar.home.library.liveCategoryCount > 0
            flat: true
            text: Tr.text("libraryReorder")
            onClicked: bar.home.enterReorderMode()
        }
        // Reorder: finish.
        Button {
            objectName: "finishReorderButton"
            visible: bar.mode === HomeMode.Reorder
            flat: true
            text: Tr.text("commonSave")
            onClicked: bar.home.finishReorder()
        }
        // Select mode.
        BarButton {
            id: shareButton
            objectName: "shareButton"
            visible: bar.mode === HomeMode.Select && bar.home.nav.tab === HomeTab.Prompts && !bar.home.nav.trashView
            enabled: bar.home.selection.count > 0
            codePoint: HomeIcons.share
            tip: Tr.text("commonShare")
            onClicked: {
                const p = shareButton.mapToItem(null, 0, 0)
                bar.shareClicked(Qt.rect(p.x, p.y, shareButton.width, shareButton.height))
            }
        }
        BarButton {
            objectName: "trashSelectedButton"
            visible: bar.mode === HomeMode.Select && !(bar.home.nav.tab === HomeTab.Prompts && bar.home.nav.trashView)
            enabled: bar.home.selection.count > 0
            codePoint: HomeIcons.trashCan
            tip: Tr.text("commonDelete")
            onClicked: bar.home.nav.tab === HomeTab.Categories ? bar.home.actions.trashSelectedCategories() : bar.home.actions.trashSelectedPrompts()
        }
        BarButton {
            objectName: "restoreSelectedButton"
            visible: bar.mode === HomeMode.Select && bar.home.nav.tab === HomeTab.Prompts && bar.home.nav.trashView
            enabled: bar.home.selection.count > 0
            codePoint: HomeIcons.restore
            tip: Tr.text("trashRestore")
            onClicked: bar.home.actions.restoreSelected()
        }
        BarButton {
            objectName: "deleteSelectedButton"
            visible: bar.mode === HomeMode.Select && bar.home.nav.tab === HomeTab.Prompts && bar.home.nav.trashView
            enabled: bar.home.selection.count > 0
            codePoint: HomeIcons.deleteForever
            iconColor: Theme.error
            tip: Tr.text("commonDelete")
            onClicked: bar.home.actions.deleteSelectedPermanently()
        }
        BarButton {
            id: selectMenuButton
            objectName: "selectMenuButton"
            visible: bar.mode === HomeMode.Select
            codePoint: HomeIcons.menu
            tip: Tr.text("libraryMenu")
            onClicked: {
                const menu = selectMenu.createObject(bar)
                Navigator.openDialog(menu, null, () => menu.popup(selectMenuButton, 0, selectMenuButton.height))
                menu.closed.connect(() => menu.destroy())
            }
        }
    }

    // Made when it opens (select mode only): its items would load their pictures at
    // start-up.
    Component {
        id: selectMenu
        AppMenu {
            Material.background: Theme.surfaceContainerHigh
            MenuItem { objectName: "selectAllItem"; text: Tr.text("librarySelectAll"); onTriggered: bar.home.selection.selectAll() }
            MenuItem { objectName: "invertItem"; text: Tr.text("libraryInvertSelection"); onTriggered: bar.home.selection.invert() }
        }
    }

    Connections {
        target: bar.home
        function onSearchFocusRequested(focus) {
            if (focus) {
                field.text = bar.home.nav.searchText
                field.cursorPosition = field.text.length
                field.forceActiveFocus()
            } else {
                field.text = ""
            }
        }
    }
}
