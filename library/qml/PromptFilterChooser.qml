// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import LanternWise.App
import LanternWise.I18n
import LanternWise.Library

// The prompts tab's title: all prompts, one entry per live category and the trash, each
// with its count.
ComboBox {
    id: chooser
    objectName: "filterChooser"

    required property var home

    model: home.filterEntries
    function entryIndex() {
        const position = home.filterPosition
        return position === -1 ? home.filterEntries.length - 1 : position
    }
    currentIndex: entryIndex()
    flat: true
    onActivated: index => {
        home.applyPromptFilter(home.filterEntries[index].value)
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
        property var owner
        property var entry
        property bool showCount: true
        spacing: 8
        Icon {
            codePoint: owner.glyphOf(entry)
            size: 32
            color: owner.colorOf(entry)
        }
        Label {
            Layout.fillWidth: true
            textFormat: Text.RichText
            text: owner.labelOf(entry).replace(/&/g, "&amp;").replace(/</g, "&lt;")
                  + " <sup><font color=\"" + (showCount ? Theme.onSurfaceMuted : "transparent") + "\">" + entry.count + "</font></sup>"
            font: Theme.titleLarge
            color: entry.kind === "trash" ? Theme.error : Theme.onSurface
            elide: Text.ElideRight
        }
    }

    contentItem: EntryView {
        owner: chooser
        entry: chooser.home.filterEntries[chooser.currentIndex] || ({ kind: "all", count: 0 })
        showCount: false
    }
    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: chooser.popup.width
        contentItem: EntryView { owner: chooser; entry: modelData }
        highlighted: chooser.highlightedIndex === index
    }
    popup.width: Math.max(chooser.width, 280)
}
