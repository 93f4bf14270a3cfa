// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// The menu of a prompt card, each entry with its icon: what it does goes to the page's
// controller.
AppMenu {
    id: menu
    required property var card

    Material.background: Theme.surfaceContainerHigh
    MenuItem {
        text: Tr.text("sendRun")
        contentItem: MenuIconRow { icon: HomeIcons.run; label: Tr.text("sendRun") }
        onTriggered: menu.card.home.actions.runPrompt(menu.card.row.promptId)
    }
    MenuItem {
        objectName: "menuEdit"
        text: Tr.text("commonEdit")
        contentItem: MenuIconRow { icon: HomeIcons.edit; label: Tr.text("commonEdit") }
        onTriggered: menu.card.home.actions.editPrompt(menu.card.row.promptId)
    }
    MenuItem {
        objectName: "menuSelect"
        text: Tr.text("commonSelect")
        contentItem: MenuIconRow { icon: HomeIcons.select; label: Tr.text("commonSelect") }
        onTriggered: menu.card.home.onPromptLongPress(menu.card.row.promptId)
    }
    MenuItem {
        objectName: "menuReorder"
        text: Tr.text("libraryReorder")
        contentItem: MenuIconRow { icon: HomeIcons.reorder; label: Tr.text("libraryReorder") }
        onTriggered: menu.card.home.enterReorderMode()
    }
    MenuSeparator {}
    MenuItem {
        objectName: "menuDelete"
        text: Tr.text("commonDelete")
        contentItem: MenuIconRow { icon: HomeIcons.trashCan; label: Tr.text("commonDelete"); color: Theme.error }
        onTriggered: menu.card.home.actions.trashOnePrompt(menu.card.row.promptId)
    }
}
