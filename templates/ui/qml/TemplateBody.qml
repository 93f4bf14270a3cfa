// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Layouts
import LanternWise.App
import LanternWise.I18n
import LanternWise.Templates

// The template body along the controller's layout plan: paragraphs, blank rows, block
// fields on rows of their own and rows that end with a trailing control.
Column {
    id: body

    property var rows: []
    property var fields: []
    property var controller: null
    property real screenWidth: 640
    readonly property real lineHeight: Math.ceil(metrics.height)

    TextMetrics { id: metrics; font: Theme.bodyLarge; text: "Ag" }

    // Rows made before the first frame; the later rows of a long body are made in the
    // frames' spare time after it, in order, so that a body of any length opens at once.
    readonly property int rowsBeforeFirstFrame: 8
    // Later rows being made at a time. A row waiting to be made holds the engine's
    // bookkeeping for every object its file could make (a third of a megabyte for a row of
    // this body), so a long body asks for a few at a time rather than for all of them at
    // once; the heap it would otherwise take on opening stays scattered after the page goes.
    readonly property int rowsInFlight: 4
    property int laterRowsMade: 0
    readonly property int rowsAllowed: rowsBeforeFirstFrame + laterRowsMade + rowsInFlight

    // The rows the repeater shows: taken over from `rows` after the count of made rows
    // starts again, so that a new body never starts all of its rows at once.
    property var shownRows: []
    onRowsChanged: showRows()
    Component.onCompleted: showRows()
    function showRows() {
        laterRowsMade = 0
        shownRows = rows
    }

    // A row's plan, for the item its loader made (the row components are shared by the rows).
    function rowOf(item) {
        return item && item.parent && item.parent.modelData ? item.parent.modelData : ({ items: [], field: -1 })
    }

    Repeater {
        model: body.shownRows
        delegate: Loader {
            required property var modelData
            required property int index
            // As wide as its row, which is as wide as the body.
            asynchronous: index >= body.rowsBeforeFirstFrame
            active: index < body.rowsAllowed
            onLoaded: if (asynchronous) body.laterRowsMade++
            sourceComponent: {
                switch (modelData.kind) {
                case "blank": return blankRow
                case "block": return blockRow
                case "trailing": return trailingRow
                default: return paragraphRow
                }
            }
        }
    }

    Component {
        id: paragraphRow
        TemplateParagraph {
            id: paragraphItem
            width: body.width
            items: body.rowOf(paragraphItem).items
            fields: body.fields
            controller: body.controller
        }
    }
    Component {
        id: blankRow
        Item { width: body.width; height: body.lineHeight }
    }
    Component {
        id: blockRow
        FieldInput {
            id: blockItem
            readonly property var row: body.rowOf(blockItem)
            width: body.width
            windowWidth: body.width
            field: body.fields[row.field] || ({})
            controller: body.controller
        }
    }
    Component {
        id: trailingRow
        RowLayout {
            id: trailingItem
            readonly property var row: body.rowOf(trailingItem)
            width: body.width
            spacing: 8
            // The control stands at the end of its line, in the line's direction.
            LayoutMirroring.enabled: trailingText.rightToLeft
            LayoutMirroring.childrenInherit: true
            TemplateParagraph {
                id: trailingText
                visible: trailingItem.row.items.length > 0
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                items: trailingItem.row.items
                fields: body.fields
                controller: body.controller
            }
            FieldInput {
                // The control itself reads in the interface's direction, as every control
                // of the page does, whichever the line's.
                LayoutMirroring.enabled: !Tr.leftToRight
                LayoutMirroring.childrenInherit: true
                readonly property real limit: trailingItem.row.items.length > 0
                                              ? 0.6 * Math.min(body.screenWidth, 640) : body.width
                Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
                Layout.preferredWidth: Math.min(controlWidth, limit)
                Layout.preferredHeight: controlHeight
                windowWidth: body.width
                field: body.fields[trailingItem.row.field] || ({})
                controller: body.controller
            }
        }
    }
}
