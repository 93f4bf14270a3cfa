// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// Outer ids are read inside the components this card loads. Qt 6.4's qmllint sees them only
// in bound components (pragma ComponentBehavior: Bound), and Qt 6.4's Loader cannot load a
// bound component: those lines are left out of its unqualified-access check.

// One prompt of the lists: header with the category badge, the title and the mode's
// controls; below it the text and a footer while expanded. All it shows comes from the
// model row; all it does goes to the page's controller.
Item {
    id: card

    required property HomeController home
    required property var row
    property int index: 0
    property bool reorderMode: home.nav.reordering
    readonly property bool selectMode: home.nav.mode === HomeMode.Select
    readonly property bool trashed: row.trashed
    readonly property bool collapsed: row.collapsed
    readonly property color categoryColor: row.categoryColor !== undefined && row.categoryColor !== null ? row.categoryColor : Theme.primary
    // The search marks' fill, behind the title and the text.
    readonly property color highlightColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, (Theme.dark ? 64 : 48) / 255)
    // Pressing the drag handle in reorder mode.
    // The drag handle: pressed, moved (scene y) and released.
    signal handlePressed(real sceneY)
    signal handleMoved(real sceneY)
    signal handleReleased()

    implicitHeight: frame.height + 8

    // The menu button's menu, also for the keyboard (the menu key or Shift+F10). It is made
    // when it opens and goes when it has closed: a menu in every card would cost the list
    // seven controls per card at start-up for a menu that is rarely opened. By its address,
    // so that the menu's files are compiled only when a menu first opens.
    function openMenu() {
        if (!menuButton.visible)
            return
        const menu = Qt.createComponent(Qt.resolvedUrl("PromptCardMenu.qml")).createObject(card, { card: card })
        Navigator.openDialog(menu, null, () => menu.popup(menuButton, 0, menuButton.height))
        menu.closed.connect(() => menu.destroy())
    }

    Rectangle {
        id: frame
        objectName: "promptCard"
        x: card.reorderMode ? 40 : 8
        width: card.width - x - 8
        height: column.height
        radius: 16
        color: card.row.selected ? Theme.primaryContainer : Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, Theme.dark ? 0.3 : 0.4)
        clip: true

        Column {
            id: column
            width: parent.width

            // Header
            Item {
                id: header
                width: parent.width
                height: Math.max(56, titleText.height + 16)

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton
                    onClicked: card.home.actions.onCardTap(card.row.promptId)
                    onPressAndHold: if (!card.reorderMode) card.home.onPromptLongPress(card.row.promptId)
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: card.reorderMode ? 16 : 4
                    anchors.rightMargin: 4
                    spacing: 4

                    IconButton {
                        objectName: "categoryBadge"
                        visible: !card.reorderMode
                        codePoint: card.row.categoryGlyph
                        iconColor: card.categoryColor
                        tip: card.row.categoryName
                        enabled: !card.selectMode && !card.trashed && !card.home.nav.trashView
                        onClicked: card.home.togglePromptCategoryFilter(card.row.categoryId)
                        background: Rectangle {
                            anchors.centerIn: parent
                            width: 40
                            height: 40
                            radius: 20
                            color: Theme.surfaceContainerHigh
                            visible: card.row.categoryIsFilter
                        }
                    }
                    Label {
                        id: titleText
                        objectName: "cardTitle"
                        // The shared-element tag that the send page's title carries too.
                        readonly property string sharedTag: card.row.titleTag
                        Layout.fillWidth: true
                        text: card.row.cardTitle
                        textFormat: Text.PlainText
                        font: Theme.titleMedium
                        color: Theme.onSurface
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        wrapMode: Text.Wrap
                        SearchMarks {
                            anchors.fill: parent
                            z: -1
                            text: titleText.text
                            font: titleText.font
                            maximumLineCount: titleText.maximumLineCount
                            designMetrics: titleText.renderType === Text.QtRendering
                            searchText: card.home.query.markText
                            color: card.highlightColor
                        }
                    }
                    // The controls of select mode and of the trash exist only there: most
                    // cards never show them.
                    Loader {
                        active: card.selectMode
                        visible: active
                        sourceComponent: IconButton {
                            objectName: "selectCheck"
                            // Outer ids, see the note at the top.
                            // qmllint disable unqualified
                            Accessible.name: Tr.format("libraryCardSelect", { title: card.row.title })
                            Accessible.checkable: true
                            Accessible.checked: card.row.selected
                            codePoint: card.row.selected ? HomeIcons.checked : HomeIcons.unchecked
                            iconColor: card.row.selected ? Theme.primary : Theme.onSurfaceVariant
                            onClicked: card.home.onPromptChecked(card.row.promptId)
                            // qmllint enable unqualified
                        }
                    }
                    Loader {
                        active: !card.selectMode && card.trashed && !card.reorderMode
                        visible: active
                        sourceComponent: Row {
                            spacing: 4
                            IconButton {
                                objectName: "restoreButton"
                                codePoint: HomeIcons.restore
                                tip: Tr.text("trashRestore")
                                // Outer ids, see the note at the top.
                                // qmllint disable unqualified
                                Accessible.name: Tr.format("libraryCardRestore", { title: card.row.title })
                                onClicked: card.home.actions.restorePrompt(card.row.promptId)
                                // qmllint enable unqualified
                            }
                            IconButton {
                                objectName: "deleteForeverButton"
                                codePoint: HomeIcons.deleteForever
                                iconColor: Theme.error
                                tip: Tr.text("commonDelete")
                                // Outer ids, see the note at the top.
                                // qmllint disable unqualified
                                Accessible.name: Tr.format("libraryCardDelete", { title: card.row.title })
                                onClicked: card.home.actions.deletePromptPermanently(card.row.promptId)
                                // qmllint enable unqualified
                            }
                        }
                    }
                    IconButton {
                        objectName: "runButton"
                        visible: !card.selectMode && !card.trashed && !card.reorderMode && card.collapsed
                        codePoint: HomeIcons.run
                        iconColor: Theme.primary
                        tip: Tr.text("sendRun")
                        Accessible.name: Tr.format("libraryCardRun", { title: card.row.title })
                        onClicked: card.home.actions.runPrompt(card.row.promptId)
                    }
                    IconButton {
                        id: menuButton
                        objectName: "cardMenuButton"
                        visible: !card.selectMode && !card.trashed && !card.reorderMode
                        codePoint: HomeIcons.menu
                        tip: Tr.text("libraryMenu")
                        Accessible.name: Tr.format("libraryCardMenu", { title: card.row.title })
                        onClicked: card.openMenu()
                    }
                    Item {
                        // Room under the drag handle.
                        visible: card.reorderMode
                        Layout.preferredWidth: 52
                    }
                }

                // The drag handle covers the end of the header in reorder mode.
                Loader {
                    active: card.reorderMode
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: 52
                    sourceComponent: Item {
                        objectName: "cardDragHandle"
                        Icon {
                            anchors.centerIn: parent
                            anchors.horizontalCenterOffset: -2
                            codePoint: HomeIcons.cardHandle
                            color: Theme.onSurfaceVariant
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                            preventStealing: true
                            onPressed: mouse => card.handlePressed(mapToItem(null, mouse.x, mouse.y).y)
                            onPositionChanged: mouse => card.handleMoved(mapToItem(null, mouse.x, mouse.y).y)
                            // Outer ids, see the note at the top.
                            // qmllint disable unqualified
                            onReleased: card.handleReleased()
                            onCanceled: card.handleReleased()
                            // qmllint enable unqualified
                        }
                    }
                }
            }

            // Body
            Item {
                width: parent.width
                height: card.collapsed ? 0 : body.implicitHeight
                clip: true
                Behavior on height { NumberAnimation { duration: 375; easing.type: Easing.InOutCubic } }

                Column {
                    id: body
                    width: parent.width
                    Label {
                        id: bodyText
                        objectName: "cardText"
                        readonly property string sharedTag: card.row.contentTag
                        x: 16
                        width: parent.width - 32
                        text: card.row.cardText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodyMedium
                        color: Theme.onSurface
                        SearchMarks {
                            anchors.fill: parent
                            z: -1
                            visible: !card.collapsed
                            text: bodyText.text
                            font: bodyText.font
                            designMetrics: bodyText.renderType === Text.QtRendering
                            searchText: card.home.query.markText
                            color: card.highlightColor
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: !card.trashed && !card.reorderMode
                            onPressAndHold: card.home.actions.runPrompt(card.row.promptId)
                            onDoubleClicked: card.home.actions.runPrompt(card.row.promptId)
                        }
                    }
                    RowLayout {
                        x: 16
                        width: parent.width - 24
                        height: 48
                        Label {
                            Layout.fillWidth: true
                            text: Tr.plural("libraryCharacterCount", card.row.characterCount)
                                  + (card.row.sample ? Tr.text("libraryCardSampleSuffix") : "")
                            font: Theme.bodySmall
                            color: Theme.onSurfaceMuted
                            elide: Text.ElideRight
                        }
                        Label {
                            visible: card.trashed
                            text: Tr.plural("trashDaysLeft", card.row.daysLeft)
                            font.pixelSize: Theme.bodySmall.pixelSize
                            font.weight: Font.Bold
                            color: Theme.onSurfaceMuted
                        }
                        IconButton {
                            // The collapsed card's run button has the same name: one of them shows.
                            objectName: "runButton"
                            visible: !card.trashed && !card.reorderMode
                            codePoint: HomeIcons.run
                            iconSize: 26
                            iconColor: Theme.primary
                            tip: Tr.text("sendRun")
                            Accessible.name: Tr.format("libraryCardRun", { title: card.row.title })
                            onClicked: card.home.actions.runPrompt(card.row.promptId)
                        }
                        IconButton {
                            objectName: "cardEditButton"
                            visible: !card.trashed && !card.reorderMode
                            codePoint: HomeIcons.edit
                            iconSize: 18
                            iconColor: Theme.primary
                            tip: Tr.text("commonEdit")
                            Accessible.name: Tr.format("libraryCardEdit", { title: card.row.title })
                            onClicked: card.home.actions.editPrompt(card.row.promptId)
                        }
                    }
                }
            }
        }
    }
}
