// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Layouts
import LanternWise.Controls
import LanternWise.I18n
import LanternWise.Templates

// Outer ids are read inside the components of this body. Qt 6.4's qmllint sees them only in
// bound components (pragma ComponentBehavior: Bound), and Qt 6.4 loads no bound component
// with a Loader: those lines are left out of its unqualified-access check.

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
    // this body), so a long body asks for some at a time rather than for all of them at
    // once; the heap it would otherwise take on opening stays scattered after the page goes.
    // Each batch waits for a frame's spare time, so few at a time make a long body slow to
    // complete: 32 (some 10 MB at most) bring the 500 rows of a 1,000-field prompt in well
    // under a second.
    readonly property int rowsInFlight: 32
    property int laterRowsMade: 0
    readonly property int rowsAllowed: rowsBeforeFirstFrame + laterRowsMade + rowsInFlight

    // The rows the repeater shows: taken over from `rows` after the count of made rows
    // starts again, so that a new body never starts all of its rows at once.
    property var shownRows: []
    onRowsChanged: showRows()
    Component.onCompleted: showRows()
    function showRows() {
        laterRowsMade = 0
        rowsDone = 0
        shownRows = rows
    }

    // Rows done being made, or passed over because they are far from what shows; taken into
    // `laterRowsMade` once per turn of the event loop, so that a long run of far rows is
    // passed over in steps rather than in one deep chain of changes.
    property int rowsDone: 0
    function rowDone() {
        rowsDone++
        // Qt 6.4's qmllint takes Qt.callLater for a property that may not be a method.
        // qmllint disable type
        Qt.callLater(body.takeRowsDone)
        // qmllint enable type
    }
    function takeRowsDone() { laterRowsMade = rowsDone }

    // A paragraph of text alone is made only while it is near what shows: a long body is cut
    // into such rows, and only a few screens of it are laid out and drawn at any time. Rows
    // with fields stay made (their controls come and go by themselves).
    function isProse(row) {
        if (row.kind !== "paragraph")
            return false
        for (let i = 0; i < row.items.length; ++i) {
            const item = row.items[i]
            if (typeof item !== "string" && item >= 0)
                return false
        }
        return true
    }
    // The height of a row not yet made at this width: its lines wrapped at an average
    // letter's width, a line with a control as tall as a control's stand-in. Corrected when
    // it is made, and kept while it is gone. Never 0: the column places only rows with a
    // height, and a row it does not place would be made at the column's top.
    TextMetrics { id: letters; font: Theme.bodyLarge; text: "The quick brown fox jumps over the lazy dog. " }
    // A control's stand-in, and the room it takes in a line of text.
    readonly property real controlLineHeight: Math.max(lineHeight, 44 + lineHeight / 2)
    readonly property int controlLetters: 20
    function guessedHeight(row) {
        switch (row.kind) {
        case "blank":
            return lineHeight
        case "block":
            return 60
        case "trailing":
            return Math.max(controlLineHeight, paragraphHeight(row.items))
        default:
            return paragraphHeight(row.items)
        }
    }
    function paragraphHeight(items) {
        const perLine = Math.max(1, Math.floor(width * letters.text.length / Math.max(1, letters.advanceWidth)))
        let height = 0
        let run = 0
        let controls = 0
        const endLine = () => {
            const lines = Math.max(1, Math.ceil(run / perLine))
            height += controls > 0 ? Math.max(lines, Math.ceil(controls * controlLetters / perLine)) * controlLineHeight
                                   : lines * lineHeight
            run = 0
            controls = 0
        }
        for (let i = 0; i < items.length; ++i) {
            const item = items[i]
            if (typeof item === "string") {
                run += item.length
            } else if (item >= 0) {
                run += controlLetters
                ++controls
            } else {
                endLine()
                // The blank lines below the break.
                height += (-1 - item) * lineHeight
            }
        }
        endLine()
        return Math.max(1, height)
    }

    // A row's plan, for the item its loader made (the row components are shared by the rows).
    function rowOf(item) {
        return item && item.parent && item.parent.modelData ? item.parent.modelData : ({ items: [], field: -1 })
    }

    Repeater {
        model: body.shownRows
        delegate: Item {
            id: place
            required property var modelData
            required property int index
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            readonly property bool prose: body.isProse(modelData)
            // qmllint enable unqualified
            // Near what shows, or among the first rows until the first measure.
            readonly property bool wanted: !prose || proximity.near
                                           // Outer ids, see the note at the top.
                                           // qmllint disable unqualified
                                           || (!proximity.measured && index < body.rowsBeforeFirstFrame)
            readonly property bool allowed: index < body.rowsAllowed
                                           // qmllint enable unqualified
            property bool counted: false
            // The height the row had when it was last made, and at which width.
            property real madeHeight: -1
            property real madeWidth: -1
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            width: body.width
            height: row.item ? Math.max(1, (row.item as Item).height)
                             : (madeWidth === width ? madeHeight : body.guessedHeight(modelData))
            // qmllint enable unqualified

            function count() {
                // Outer ids, see the note at the top.
                // qmllint disable unqualified
                if (!counted && index >= body.rowsBeforeFirstFrame) {
                // qmllint enable unqualified
                    counted = true
                    body.rowDone()
                }
            }
            onAllowedChanged: if (allowed && !wanted) count()
            Component.onCompleted: if (allowed && !wanted) count()

            ViewportProximity { id: proximity; target: place }

            Loader {
                id: row
                readonly property var modelData: place.modelData
                // A row being made in the background is in its place from its first object on:
                // it shows once it is whole, at its height.
                visible: status === Loader.Ready
                // A row far from what shows is not drawn: the scene takes nothing of it (no
                // text nodes, no vertices), so what a frame costs and holds is a few screens'
                // worth however long the body is. It stays visible, so that Tab still reaches
                // the fields in it.
                opacity: proximity.near || !proximity.measured ? 1 : 0
                // As wide as its row, which is as wide as the body.
                // Outer ids, see the note at the top.
                // qmllint disable unqualified
                asynchronous: place.index >= body.rowsBeforeFirstFrame
                // qmllint enable unqualified
                active: place.allowed && place.wanted
                onLoaded: place.count()
                readonly property real itemHeight: item ? (item as Item).height : -1
                onItemHeightChanged: if (itemHeight >= 0) {
                    place.madeHeight = Math.max(1, itemHeight)
                    place.madeWidth = place.width
                }
                sourceComponent: {
                    switch (place.modelData.kind) {
                    case "blank": return blankRow
                    case "block": return blockRow
                    case "trailing": return trailingRow
                    default: return paragraphRow
                    }
                }
            }
        }
    }

    Component {
        id: paragraphRow
        TemplateParagraph {
            id: paragraphItem
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            width: body.width
            items: body.rowOf(paragraphItem).items
            fields: body.fields
            controller: body.controller
            // qmllint enable unqualified
        }
    }
    Component {
        id: blankRow
        // Outer ids, see the note at the top.
        // qmllint disable unqualified
        Item { width: body.width; height: body.lineHeight }
        // qmllint enable unqualified
    }
    Component {
        id: blockRow
        FieldInput {
            id: blockItem
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            readonly property var row: body.rowOf(blockItem)
            width: body.width
            windowWidth: body.width
            field: body.fields[row.field] || ({})
            controller: body.controller
            // qmllint enable unqualified
        }
    }
    Component {
        id: trailingRow
        RowLayout {
            id: trailingItem
            // Outer ids, see the note at the top.
            // qmllint disable unqualified
            readonly property var row: body.rowOf(trailingItem)
            width: body.width
            // qmllint enable unqualified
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
                // Outer ids, see the note at the top.
                // qmllint disable unqualified
                fields: body.fields
                controller: body.controller
                // qmllint enable unqualified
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
                // Outer ids, see the note at the top.
                // qmllint disable unqualified
                windowWidth: body.width
                field: body.fields[trailingItem.row.field] || ({})
                controller: body.controller
                // qmllint enable unqualified
            }
        }
    }
}
