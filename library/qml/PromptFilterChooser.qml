// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Library

// The prompts tab's title: all prompts, one entry per live category and the trash, each
// with its count.
ComboBox {
    id: chooser
    objectName: "filterChooser"

    required property HomeController home

    model: home.library.filterEntries
    function entryIndex() {
        const position = home.query.filterPosition
        return position === -1 ? home.library.filterEntries.length - 1 : position
    }
    currentIndex: entryIndex()
    flat: true
    FocusRing { control: chooser; shapeRadius: 8; anchors.margins: 0 }
    Accessible.name: currentIndex >= 0 && currentIndex < home.library.filterEntries.length ? labelOf(home.library.filterEntries[currentIndex])
                                                                                   : Tr.text("libraryAllPrompts")
    // Opened by a click, the chooser takes the keys for its entries while it is open; once
    // it has closed they go back to the page, so that Down and Space act on the cards
    // rather than open it again. Reached by Tab, it keeps them.
    Connections {
        target: chooser.popup
        function onClosed() {
            if (chooser.focusReason === Qt.MouseFocusReason)
                chooser.focus = false
        }
    }
    onActivated: index => {
        home.applyPromptFilter(home.library.filterEntries[index].value)
        // The combo box set its index itself; the filter decides it again.
        currentIndex = Qt.binding(entryIndex)
    }

    function labelOf(entry) {
        if (entry.kind === "all")
            return Tr.text("libraryAllPrompts")
        if (entry.kind === "trash")
            return Tr.text("libraryTrash")
        return entry.label
    }
    function glyphOf(entry) {
        return entry.kind === "all" ? HomeIcons.allPrompts : entry.kind === "trash" ? HomeIcons.trash : entry.glyph
    }
    function colorOf(entry) {
        return entry.kind === "all" ? Theme.primary : entry.kind === "trash" ? Theme.error : entry.color
    }

    component EntryView: RowLayout {
        id: view
        property var owner
        property var entry
        property bool showCount: true
        spacing: 8
        Icon {
            codePoint: view.owner.glyphOf(view.entry)
            size: 32
            color: view.owner.colorOf(view.entry)
        }
        // The label elided on one line, its count raised after it. Plain text: rich
        // text would not elide.
        Label {
            objectName: "filterEntryLabel"
            // Its own width while there is room, less (elided) when there is not.
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: view.owner.labelOf(view.entry)
            textFormat: Text.PlainText
            font: Theme.titleLarge
            color: view.entry.kind === "trash" ? Theme.error : Theme.onSurface
            elide: Text.ElideRight
        }
        Label {
            Layout.alignment: Qt.AlignTop
            visible: view.showCount
            text: view.entry.count
            textFormat: Text.PlainText
            font: Theme.labelSmall
            color: Theme.onSurfaceMuted
        }
    }

    contentItem: EntryView {
        owner: chooser
        entry: chooser.home.library.filterEntries[chooser.currentIndex] || ({ kind: "all", count: 0 })
        showCount: false
    }
    delegate: ItemDelegate {
        id: entryItem
        required property var modelData
        required property int index
        width: chooser.popup.width
        contentItem: EntryView { owner: chooser; entry: entryItem.modelData }
        highlighted: chooser.highlightedIndex === entryItem.index
    }
    // The style's popup, with one change: its entries exist only while it is open.
    // Closed, every change of the categories would build all of them again.
    popup: T.Popup {
        width: Math.max(chooser.width, 280)
        height: Math.min(contentItem.implicitHeight, chooser.Window.height - topMargin - bottomMargin)
        transformOrigin: Item.Top
        topMargin: 12
        bottomMargin: 12

        Material.theme: chooser.Material.theme
        Material.accent: chooser.Material.accent
        Material.primary: chooser.Material.primary

        enter: Transition {
            NumberAnimation { property: "scale"; from: 0.9; easing.type: Easing.OutQuint; duration: 220 }
            NumberAnimation { property: "opacity"; from: 0.0; easing.type: Easing.OutCubic; duration: 150 }
        }
        exit: Transition {
            NumberAnimation { property: "scale"; to: 0.9; easing.type: Easing.OutQuint; duration: 220 }
            NumberAnimation { property: "opacity"; to: 0.0; easing.type: Easing.OutCubic; duration: 150 }
        }

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: chooser.popup.visible ? chooser.delegateModel : null
            currentIndex: chooser.highlightedIndex
            highlightMoveDuration: 0
            T.ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: PopupBackground {
            radius: 2
            color: parent.Material.dialogColor
            elevation: 8
        }
    }
    indicator: Icon {
        x: chooser.mirrored ? chooser.padding : chooser.width - width - chooser.padding
        y: chooser.topPadding + (chooser.availableHeight - height) / 2
        codePoint: HomeIcons.dropDown
        color: chooser.enabled ? chooser.Material.foreground : chooser.Material.hintTextColor
    }
}
